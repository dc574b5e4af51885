#pragma once
// The one binary container of the game: a growable byte array with a read position, big-endian
// typed writers and readers, 16-bit-prefixed strings, and whole-file load and save with an
// optional 4-byte token trailer. Level files, save files and socket messages are all built on it.
//
// Reads never look past the written length: a number read past the end yields 0 and leaves the
// read position alone; a string whose announced length runs past the end yields "" and moves the
// read position to the end. Writes always append.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/file_size_caps.h"
#include "engine/ref.h"

namespace base {

class Data : public engine::Ref {
public:
    static constexpr int kDefaultCapacity = 256;
    // Longest string writeUTF can frame: its length prefix is read back as a signed 16-bit count.
    static constexpr int kMaxUTFLength = 32767;

    Data();
    explicit Data(int capacity);
    // A copy of count bytes.
    Data(const void* bytes, int count);
    // Starts empty and loads the file (see loadFile); built with the game.
    Data(const std::string& fileName, bool token, int seed, bool fromAssets, engine::FileKind kind);
    ~Data() override = default;

    // --- raw access ---------------------------------------------------------------------
    // Append count bytes in order / last byte first; both return the new length.
    int writeBytes(const void* source, int count);
    int writeBytesR(const void* source, int count);
    // Copy the next count bytes in order and advance; return count. With fewer bytes left,
    // copy nothing, move the read position to the end and return 0.
    int readBytes(void* destination, int count);
    // Copy the next count bytes last byte first and advance; return count. With fewer bytes
    // left, copy nothing, leave the read position and return 0.
    int readBytesR(void* destination, int count);

    unsigned char* getRaw() { return buffer_.get(); }
    const unsigned char* getRaw() const { return buffer_.get(); }
    // Spelling kept: the wire code the server shares and every reader of a file call it so.
    int getLenght() const { return length_; }
    int getCapacity() const { return capacity_; }
    // Bytes still to read.
    int getSize() const { return length_ - readPosition_; }
    int getReadPosition() const { return readPosition_; }
    // The whole content from index 0, whatever the read position; returns the length.
    int getData(std::vector<unsigned char>& destination) const;

    // --- typed writers ------------------------------------------------------------------
    void writeByte(const unsigned char& value);
    void writeBool(const bool& value);
    int writeShort(const short& value);
    int writeInt32(const int& value);
    int writeLong64(const long long& value);
    int writeFloat(const float& value);
    int writeDouble(const double& value);
    // 16-bit big-endian byte count, then the bytes; returns count + 2. A text longer than
    // kMaxUTFLength bytes is refused: nothing is written, -1 is returned (and logged).
    int writeUTF(const char* text);
    int writeUTF(const std::string& text);
    // 32-bit big-endian byte count, then the bytes; returns count + 4.
    int writeLargeData(const char* bytes, int count);

    // --- typed readers ------------------------------------------------------------------
    unsigned char readByte();
    bool readBool();
    short readShort();
    int readInt32();
    // The 32-bit value stored at index, without moving the read position; 0 outside the content.
    int readInt32(int index) const;
    long long readLong64();
    float readFloat();
    double readDouble();
    std::string readUTF();
    std::string readLargeData();

    // --- files (data_files.cpp: built with the game, which owns the file system) ----------
    // Replaces the content with the file's bytes. With the token flag the last four bytes are
    // checked against the checksum of the rest; a missing file, one over the cap of its kind or a
    // failed check reads as empty.
    void loadFile(const std::string& fileName, bool token, int seed, bool fromAssets, engine::FileKind kind);
    // Writes the content to the writable directory, with the token appended first when asked
    // (it stays appended). The file is replaced atomically. False when it could not be written,
    // with the reason logged and, when asked, handed back in words the player can be shown.
    bool saveFile(const std::string& fileName, bool token, int seed, std::string* reason = nullptr);
    // The token of the current content (index 0 to the length).
    // Spelling kept: the name of the token trailer of every level and save file.
    int getsum(int seed) const;

private:
    void reserveForAppend(int count);
    void resetToEmpty(int capacity);
    std::string readCountedBytes(int64_t count);

    std::unique_ptr<unsigned char[]> buffer_;
    int readPosition_ = 0;
    int length_ = 0;
    int capacity_ = 0;
};

// The whole file name: from the assets (name relative to the asset folders) or from the writable
// directory (a plain file name). Nothing when it cannot be read, is over the cap of its kind or the
// name is not acceptable.
std::optional<std::vector<unsigned char>> getFileData(const std::string& fileName, const char* openMode,
                                                      bool fromAssets, engine::FileKind kind);

} // namespace base
