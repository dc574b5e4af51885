/*
 * Runs one player's connection from its first byte to its close. Received bytes pass an optional
 * PROXY header and one opening byte, then go to the frame decoder; pump takes one frame at a time
 * and hands it to its command. Work that needs storage runs on a worker and comes back to the
 * connection's executor, and until then no further frame is handled or read. Answers gather in a
 * queue that is written in batches. The state is touched on that executor only, so send, kick and
 * close post themselves there, and every way to end leads through closeNow.
 */
#include "socket/game_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <algorithm>
#include <cstdio>

#include "data/data.h"
#include "net/message.h"
#include "net/socket_commands.h"
#include "socket/address_rate_limit.h"
#include "socket/buffer_budget.h"
#include "socket/connection_admission.h"
#include "socket/news_budget.h"
#include "socket/player_paths.h"
#include "socket/proxy_header.h"
#include "socket/session_registry.h"
#include "socket/storage_workers.h"
#include "socket/tunnel_target.h"

namespace server {
namespace {

using namespace base::socket;

constexpr unsigned char kHelloByte = 12;
constexpr int32_t kScoreKind = 9;
constexpr int32_t kFailedLength = -1;
constexpr int32_t kLastRound = 13;
// Frames the server starts itself carry no request to answer.
constexpr int32_t kPushIndex = 0;

// The command goes in front of the payload, and the index ties an answer to its request. The frame
// is shared and constant, so one encoded copy can wait in the queues of many connections.
Frame frameOf(int32_t index, int32_t command, const base::Data& payload)
{
    base::Data body;
    body.writeInt32(command);
    body.writeBytes(payload.getRaw(), payload.getLenght());
    return std::make_shared<const std::vector<unsigned char>>(base::frame::encode(index, body));
}

// The counted bytes that follow a length field, or nothing when the length is not believable.
std::optional<std::vector<unsigned char>> countedBytes(base::Data& payload)
{
    // The length is checked against what is left in the payload before anything is allocated, so a
    // short frame that claims two billion bytes costs nothing. A length of zero is valid and gives
    // an empty vector, not nullopt.
    const int32_t length = payload.readInt32();
    if (length < 0 || length > payload.getSize()) return std::nullopt;
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (length > 0) payload.readBytes(bytes.data(), length);
    return bytes;
}

// The field order is the wire format and must stay the same as in decodeScore.
std::vector<unsigned char> encodeScore(const ScoreRecord& score)
{
    base::Data record;
    record.writeUTF(score.playerId);
    record.writeUTF(score.facebookId);
    record.writeUTF(score.userName);
    record.writeInt32(score.round);
    record.writeLong64(score.playSeconds);
    return std::vector<unsigned char>(record.getRaw(), record.getRaw() + record.getLenght());
}

std::optional<ScoreRecord> decodeScore(const std::vector<unsigned char>& bytes)
{
    base::Data record(bytes.data(), int(bytes.size()));
    ScoreRecord score;
    score.playerId = record.readUTF();
    score.facebookId = record.readUTF();
    score.userName = record.readUTF();
    // After the three strings exactly the round (4 bytes) and the play time (8 bytes) must be
    // left. A record cut short or with extra bytes is refused before the numbers are read.
    if (record.getSize() != 12) return std::nullopt;
    score.round = record.readInt32();
    score.playSeconds = record.readLong64();
    return score;
}

// Wall time, for the client to read in a ping's answer. Deadlines and rates use Clock instead,
// which does not jump when the system time is set.
std::int64_t wallClockMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t wallClockUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A ping or a login fits the first read; a client streaming a big frame gets larger reads, up
// to the last size, and drops back to the first once the frame is in.
constexpr std::size_t kFirstReadSize = 512;
// Reads grow fourfold: 512, 2048, 8192, 32768, and then this size, as 131072 would be past it.
constexpr std::size_t kLargestReadSize = 64 * 1024;
// Answers written in one go; a few frames' buffers are kept between writes.
constexpr std::size_t kKeptQueueCapacity = 16;

}  // namespace

// Behind a proxy, address is the balancer's until its header names the client. The news rate is
// given per second with a full minute as burst: 6 a minute become 0.1 a second and up to 6 at
// once. Nothing is read or timed here, as shared_from_this works only once a shared_ptr owns the
// object; start() does that.
GameConnection::GameConnection(std::unique_ptr<GameTransport> transport, std::string address, bool behindProxy,
                               ConnectionContext& context, DeadlineWheel& wheel)
        : transport_(std::move(transport)), context_(context), wheel_(wheel), address_(std::move(address)),
          decoder_(context.limits.maxFrameBeforeLogin),
          bucket_(context.limits.messagesPerSecond, context.limits.messageBurst, Clock::now()),
          newsBucket_(context.limits.newsPerMinute / 60.0, context.limits.newsPerMinute, Clock::now()),
          loginTimer_(transport_->executor()), accepted_(Clock::now()), lastHeard_(accepted_),
          awaitingProxy_(behindProxy)
{
}

void GameConnection::start()
{
    // Posted so that the wheel and the first read are used on the connection's own thread. The
    // first look comes at the shorter limit: with 10 s for the handshake and 60 s of silence
    // allowed, after 10 s.
    asio::post(transport_->executor(), [self = shared_from_this()] {
        self->wheel_.watch(self,
                           self->accepted_ +
                               std::min(self->context_.limits.handshakeTimeout, self->context_.limits.idleTimeout));
        self->readFrames();
    });
}

// May be called from any thread, as other connections do to deliver their data. Once closing_ is
// set nothing more is queued, so the notice sent by kick() is not followed by other players'
// frames.
void GameConnection::send(Frame frame)
{
    asio::post(transport_->executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
        if (!self->closing_) self->enqueue(std::move(frame));
    });
}

void GameConnection::kick()
{
    asio::post(transport_->executor(), [self = shared_from_this()] {
        if (self->closing_ || self->closed_) return;
        self->context_.log("game: " + self->player_ + " logged in elsewhere, closing " + self->address_);
        self->answer(kPushIndex, kCommandLoggedOnElsewhere, base::Data());
        // The push goes out first; the line closes once it is written.
        self->closing_ = true;
        // If a write is under way, its handler finds closing_ set once the queue is empty and
        // closes the line then. If the notice itself overflowed the output limit, the line is
        // closed already and this call does nothing.
        if (!self->writing_) self->closeNow("", ClosedBecause::Kicked);
    });
}

void GameConnection::close(const std::string& reason, ClosedBecause why)
{
    asio::post(transport_->executor(), [self = shared_from_this(), reason, why] { self->closeNow(reason, why); });
}

void GameConnection::closeNow(const std::string& reason, ClosedBecause why)
{
    // Several paths may close the same line, such as a deadline and then the read that it aborts.
    // Only the first call counts, so the metrics, the session and the admitted place are given
    // back once, and the first reason is the one recorded.
    if (closed_) return;
    closed_ = true;
    if (!reason.empty()) context_.log("game: closed " + address_ + ": " + reason);
    context_.metrics.closed(why).add();
    context_.metrics.open().add(-1);
    // Forgotten before the line drops, so whoever sees the close sees the session gone too.
    context_.sessions.remove(shared_from_this(), player_);
    // address_ is the one the connection is counted for at this moment: receivedBehindProxy
    // changes it only after the count has moved. Releasing another address would leave this place
    // taken.
    context_.admission.release(address_);
    transport_->close();
    loginTimer_.cancel();
    queued_.clear();
    inFlight_.clear();
    outputBytes_ = 0;
    decoder_ = base::frame::Decoder();
    readBuffer_ = {};
    // Reports the smaller holding, which returns the dropped bytes to the shared budget. closed_
    // is already set, so this does not start another round of closing connections.
    account();
}

// Checks the limits when the wheel asks and returns the next time to ask, or nothing once closed.
// Incoming data does not move the deadline itself: with 60 s of silence allowed and bytes last
// heard at 50 s, the look at 60 s finds only 10 s of silence and asks again at 110 s.
std::optional<DeadlineWheel::Clock::time_point> GameConnection::deadlineDue(Clock::time_point now)
{
    if (closed_) return std::nullopt;
    const auto& limits = context_.limits;
    if (!helloSeen_ && now - accepted_ >= limits.handshakeTimeout) {
        closeNow("no opening byte in time", ClosedBecause::Handshake);
        return std::nullopt;
    }
    if (now - lastHeard_ >= limits.idleTimeout) {
        closeNow("silent too long", ClosedBecause::Idle);
        return std::nullopt;
    }
    // Covers a client that keeps sending but does not read: lastHeard_ stays fresh while one batch
    // remains unwritten. The time runs from the start of that batch.
    if (writing_ && now - writeStarted_ >= limits.idleTimeout) {
        closeNow("does not read its answers", ClosedBecause::SlowReader);
        return std::nullopt;
    }
    auto next = lastHeard_ + limits.idleTimeout;
    if (!helloSeen_) next = std::min(next, accepted_ + limits.handshakeTimeout);
    // The nearest of the limits that apply now. A write that starts later is not in this time, so
    // its limit is first seen at the next look.
    if (writing_) next = std::min(next, writeStarted_ + limits.idleTimeout);
    return next;
}

void GameConnection::readFrames()
{
    // At most one read is in flight, as a second one would fill the same buffer. A line that is
    // closing takes no more input.
    if (reading_ || closed_ || closing_) return;
    reading_ = true;
    // The buffer falls back to its first size only when no part of a frame is pending, so a large
    // frame keeps its large reads until it is complete.
    if (readBuffer_.empty() || (decoder_.pending() == 0 && readBuffer_.size() > kFirstReadSize))
        readBuffer_ = std::vector<unsigned char>(kFirstReadSize);
    transport_->readSome(asio::buffer(readBuffer_),
                         [self = shared_from_this()](const boost::system::error_code& error, std::size_t count) {
                             self->reading_ = false;
                             if (error || self->closed_) {
                                 // After closeNow the aborted read ends up here as well, and the
                                 // call then does nothing. An error on an open line means that the
                                 // peer is gone, and no reason is logged.
                                 self->closeNow("", ClosedBecause::PeerLeft);
                                 return;
                             }
                             self->received(count);
                         });
}

void GameConnection::received(std::size_t count)
{
    // Any bytes count as a sign of life, even part of a frame, so a slow upload is not taken for
    // silence.
    lastHeard_ = Clock::now();
    // A full buffer means more is waiting: the next read takes more at once. Resized here,
    // with no read in flight, and keeping what was just read.
    if (count == readBuffer_.size() && readBuffer_.size() < kLargestReadSize)
        readBuffer_.resize(std::min(readBuffer_.size() * 4, kLargestReadSize));
    // The buffer's address is taken only now, because the resize above may have moved the bytes.
    if (awaitingProxy_) receivedBehindProxy(count);
    else consume(readBuffer_.data(), count);
}

void GameConnection::receivedBehindProxy(std::size_t count)
{
    // The balancer's own lines may come without a header and speak for the balancer.
    if (proxyHeader_.empty() && !startsProxyHeader(readBuffer_[0])) {
        // The first byte cannot begin a PROXY header, so all of it is game data. The address stays
        // the balancer's, and later reads go straight to consume.
        awaitingProxy_ = false;
        consume(readBuffer_.data(), count);
        return;
    }
    // A header may arrive in pieces, so they are gathered and the whole text is parsed again after
    // each read.
    proxyHeader_.append(reinterpret_cast<const char*>(readBuffer_.data()), count);
    const auto header =
        readProxyHeader(reinterpret_cast<const unsigned char*>(proxyHeader_.data()), proxyHeader_.size());
    if (header.state == ProxyHeader::State::Refused) {
        closeNow("PROXY header refused (" + header.refusal + ")", ClosedBecause::Handshake);
        return;
    }
    if (header.state == ProxyHeader::State::NeedMore) {
        // An unfinished header may not grow without end: at this length the line is closed instead
        // of read again.
        if (proxyHeader_.size() >= kLongestProxyHeader)
            closeNow("PROXY header refused (too long)", ClosedBecause::Handshake);
        else readFrames();
        return;
    }
    awaitingProxy_ = false;
    // The same read may already hold game bytes. If 41 bytes came and the header takes 40, rest is
    // the single opening byte. It is copied out before the header's memory is freed.
    const std::string rest = proxyHeader_.substr(header.length);
    std::string().swap(proxyHeader_);
    // From here on every limit sees the client the balancer speaks for.
    if (!header.address.empty() && header.address != address_) {
        // When the client already has its share, the place remains counted for the old address.
        // address_ is still that one here, so closeNow gives back the right place.
        if (context_.admission.moveTo(address_, header.address) != ConnectionAdmission::Verdict::Admitted) {
            closeNow("too many connections from " + header.address, ClosedBecause::AddressFull);
            return;
        }
        address_ = header.address;
    }
    // rest may be empty; consume then skips the opening byte check, and pump goes on to the next
    // read.
    consume(reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
}

void GameConnection::consume(const unsigned char* bytes, std::size_t count)
{
    // The opening byte comes once, before the first frame, and is not part of it. It is taken off
    // here, as the decoder would read it as the start of a frame.
    if (count > 0 && !helloSeen_) {
        if (bytes[0] != kHelloByte) {
            closeNow("wrong opening byte", ClosedBecause::Handshake);
            return;
        }
        helloSeen_ = true;
        ++bytes;
        --count;
    }
    // The decoder gets the bytes first, so that the budget sees what it now holds and pump finds
    // every frame that is complete.
    decoder_.feed(bytes, count);
    account();
    pump();
}

void GameConnection::account()
{
    // The buffer counts with its capacity, not its size, since that is the memory really taken.
    // outputBytes_ covers both the queued frames and those being written.
    const std::size_t held = decoder_.held() + readBuffer_.capacity() + outputBytes_;
    // The update stands first so that it also runs for a closed line, which must still give its
    // bytes back. Only an open line goes on to relieve the budget.
    if (context_.buffers.update(buffered_, held) && !closed_) context_.overBudget();
}

// Handles the complete frames in order until none is left, and only then reads again. While busy_
// is set it stops, so requests are answered in the order they came and a frame sent behind a login
// sees its result. No read is started meanwhile either, so a client that sends ahead is slowed by
// its own full socket.
void GameConnection::pump()
{
    while (!busy_ && !closed_ && !closing_) {
        // A client says who it is before it may send anything large.
        decoder_.setMaxLength(player_.empty() ? context_.limits.maxFrameBeforeLogin : context_.limits.maxFrameLength);
        auto bytes = decoder_.next();
        if (!bytes) {
            if (decoder_.failed()) {
                closeNow("frame refused (" + decoder_.refusal() + ")", ClosedBecause::BadFrame);
                return;
            }
            account();
            readFrames();
            return;
        }
        // Every complete frame costs one token, whatever its command, and an unknown command is
        // paid for too.
        if (!bucket_.take(Clock::now())) {
            closeNow("too many messages", ClosedBecause::Flood);
            return;
        }
        // The payload belongs to this message and is gone after the loop's turn. Handlers
        // therefore copy what a storage job or a timer needs later.
        base::Message message(int(bytes->size()), bytes->data());
        context_.metrics.frame(message.getId()).add();
        handle(message.getIndextMessage(), message.getId(), *message.getData());
    }
}

void GameConnection::handle(int32_t index, int32_t command, base::Data& payload)
{
    switch (command) {
    case kCommandPing: ping(index); break;
    case kCommandLogin: login(index, payload); break;
    case kCommandDataToUser: forward(payload); break;
    case kCommandHttp: tunnel(index, payload); break;
    case kCommandDataToServer: dataRequest(index, payload); break;
    case kCommandSaveFile: saveFile(index, payload); break;
    case kCommandLoadFile: loadFile(index, payload); break;
    default: break;  // nothing the server offers; the rate cap bounds what it costs
    }
}

void GameConnection::answer(int32_t index, int32_t command, const base::Data& payload)
{
    enqueue(frameOf(index, command, payload));
}

void GameConnection::enqueue(Frame frame)
{
    if (closed_) return;
    // The new frame is counted before the test, together with what is still being written. With a
    // limit of 1000 bytes, 700 in flight and 200 queued, a frame of 150 makes 1050 and closes the
    // line.
    outputBytes_ += frame->size();
    if (outputBytes_ > context_.limits.maxPendingOutput) {
        closeNow("does not read its answers", ClosedBecause::SlowReader);
        return;
    }
    queued_.push_back(std::move(frame));
    write();
    account();
}

// Starts one write for all that is queued; frames that arrive meanwhile wait for the next. Two
// writes at once could mix their bytes on the line.
void GameConnection::write()
{
    if (writing_ || closed_ || queued_.empty()) return;
    writing_ = true;
    writeStarted_ = Clock::now();
    // inFlight_ is empty at this point, so the swap leaves an empty queue. It must hold the frames
    // until the handler runs, because the buffers below only point into them.
    inFlight_.swap(queued_);
    const auto written = [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
        self->writing_ = false;
        if (self->closed_) return;
        if (error) {
            self->closeNow("", ClosedBecause::PeerLeft);
            return;
        }
        // Bytes leave the count only when they are written, so a slow reader's unsent batch still
        // weighs against its limit.
        for (const auto& frame : self->inFlight_) self->outputBytes_ -= frame->size();
        if (self->inFlight_.capacity() > kKeptQueueCapacity) std::vector<Frame>().swap(self->inFlight_);
        else self->inFlight_.clear();
        self->account();
        // The queue goes first: a kicked player's notice may have been queued behind an earlier
        // batch, and the line closes only after that too is out.
        if (!self->queued_.empty()) {
            self->write();
        } else if (self->closing_) {
            self->closeNow("", ClosedBecause::Kicked);
        }
    };
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(inFlight_.size());
    for (const auto& frame : inFlight_) buffers.push_back(asio::buffer(*frame));
    transport_->write(std::move(buffers), written);
}

// Runs job on a storage worker and done back on the connection's executor. self is held all the
// way, so a done that captures only this still finds the object alive. Nothing here cancels a job
// when the line closes: a save already handed over goes on, and only its done is skipped.
template <class Result>
void GameConnection::withStorage(std::function<Result(GameServices&)> job, std::function<void(Result&)> done)
{
    busy_ = true;
    context_.storage.post([self = shared_from_this(), job = std::move(job), done = std::move(done)](
                              GameServices& services) mutable {
        auto result = std::make_shared<Result>(job(services));
        asio::post(self->transport_->executor(), [self, result, done = std::move(done)] {
            // Cleared before done runs, so done may set it again, as a login that has to wait
            // does. The pump after it then stops at once instead of handling the next frame too
            // early.
            self->busy_ = false;
            if (self->closed_) return;
            done(*result);
            self->pump();
        });
    });
}

// Needs no login. The payload is not read; the answer holds the server's time.
void GameConnection::ping(int32_t index)
{
    base::Data payload;
    payload.writeLong64(wallClockMs());
    answer(index, kCommandPing, payload);
}

void GameConnection::login(int32_t index, base::Data& payload)
{
    const auto started = Clock::now();
    const std::string name = payload.readUTF();
    const std::string ticket = payload.readUTF();
    // Neither case reaches storage or checks the ticket. A repeat of the same name is answered as
    // accepted but claims no session again; another name is refused and the line keeps its player.
    if (!player_.empty()) {
        // Only one player per line; the same one again is a harmless repeat.
        base::Data status;
        status.writeShort(player_ == name ? kLoginAccepted : kLoginYouHaveRegistered);
        status.writeUTF(name);
        logCommand("login", player_ == name ? "repeated" : "refused: already logged in", started);
        answer(index, kCommandLogin, status);
        return;
    }
    checkLogin(index, name, ticket, started);
}

void GameConnection::checkLogin(int32_t index, const std::string& name, const std::string& ticket,
                                Clock::time_point started)
{
    // A name or ticket that cannot be right is refused before it costs a storage job.
    if (!isValidPlayerName(name) || ticket.empty()) {
        finishLogin(index, name, false, started);
        return;
    }
    // The address is copied into the job, since the worker runs on another thread and must not
    // read the connection's fields.
    withStorage<LoginCheck>([address = address_, name,
                             ticket](GameServices& services) { return services.checkLogin(address, name, ticket); },
                            [self = shared_from_this(), index, name, ticket, started](LoginCheck& checked) {
                                switch (checked.outcome) {
                                case LoginCheck::Outcome::Accepted:
                                    self->finishLogin(index, name, true, started);
                                    break;
                                case LoginCheck::Outcome::Refused:
                                    self->finishLogin(index, name, false, started);
                                    break;
                                case LoginCheck::Outcome::StorageFailed:
                                    self->finishLogin(index, name, false, started, true);
                                    break;
                                case LoginCheck::Outcome::Wait:
                                    self->waitForLoginTurn(checked.wait, index, name, ticket, started);
                                    break;
                                }
                            });
}

void GameConnection::waitForLoginTurn(std::chrono::milliseconds wait, int32_t index, const std::string& name,
                                      const std::string& ticket, Clock::time_point started)
{
    // withStorage has just cleared this, so it is set again to keep later frames waiting behind
    // the login.
    busy_ = true;
    context_.log("game: login from " + address_ + " waits " + std::to_string(wait.count()) + " ms");
    loginTimer_.expires_after(wait);
    loginTimer_.async_wait(
        [self = shared_from_this(), index, name, ticket, started](const boost::system::error_code& error) {
        // closeNow cancels the timer, which arrives here as an error. busy_ then stays set, which
        // does no harm on a closed line.
        if (error || self->closed_) return;
        self->busy_ = false;
        // The whole check runs again and may be told to wait once more. started is the first
        // attempt's, so the logged duration includes the waits.
        self->checkLogin(index, name, ticket, started);
    });
}

void GameConnection::finishLogin(int32_t index, const std::string& name, bool accepted, Clock::time_point started,
                                 bool storageFailed)
{
    busy_ = false;
    base::Data status;
    if (!accepted) {
        if (!storageFailed) context_.log("game: login refused from " + address_);
        // The client gets the same status for a refusal and for a storage failure; only the log
        // tells them apart. The line stays open, so it may try again.
        status.writeShort(kLoginOtherHasRegistered);
        status.writeUTF(name);
        logCommand("login", storageFailed ? "storage error" : "refused", started);
        answer(index, kCommandLogin, status);
        // For a name refused without storage this runs inside pump's own loop. The inner call
        // takes the remaining frames, and the outer loop then finds none and starts no second
        // read.
        pump();
        return;
    }
    // From here on the line counts as logged in: pump allows larger frames, and the commands that
    // need a player accept it.
    player_ = name;
    loggedInAt_ = wallClockUs();
    // The claim puts this connection in the older one's place, and the older line is told to go.
    // kick() only posts, so the login does not wait for the other thread.
    if (auto older = context_.sessions.claim(name, shared_from_this())) older->kick();
    context_.announceLogin(name, loggedInAt_);
    logCommand("login", "accepted", started);
    status.writeShort(kLoginAccepted);
    status.writeUTF(name);
    answer(index, kCommandLogin, status);
    base::Data online;
    online.writeInt32(int32_t(context_.sessions.loggedInCount()));
    // Sent after the login's own answer, as a push with index 0, since no request asked for it.
    answer(kPushIndex, kCommandStatus, online);
    pump();
}

// Passes data to another player who is online. Fields are read strictly in order, so those not
// used are still read to reach the next one.
void GameConnection::forward(base::Data& payload)
{
    const auto started = Clock::now();
    payload.readUTF();  // the sender's own name: the login says who it is
    const std::string receiver = payload.readUTF();
    const int32_t kind = payload.readInt32();
    payload.readBool();
    auto bytes = countedBytes(payload);
    if (!bytes) {
        closeNow("data for another player with a false length");
        return;
    }
    // Without a login the receiver is not even looked up, and the sender gets the same failure as
    // for a player who is offline.
    auto target = player_.empty() ? nullptr : context_.sessions.find(receiver);
    base::Data out;
    if (!target) {
        // The names are in the opposite order to a delivered frame: the receiver stands first, so
        // the failure looks like data from that player with a length of -1.
        out.writeUTF(receiver);
        out.writeUTF(player_);
        out.writeInt32(kind);
        out.writeInt32(kFailedLength);
        logCommand("data to player", player_.empty() ? "refused: no login" : "refused: not online", started);
        answer(kPushIndex, kCommandDataToUser, out);
        return;
    }
    out.writeUTF(player_);
    out.writeUTF(receiver);
    out.writeInt32(kind);
    out.writeInt32(int32_t(bytes->size()));
    out.writeBytes(bytes->data(), int(bytes->size()));
    // send() posts to the receiver's own executor, so its queue is not touched from this thread.
    // Its limits apply there, and the sender does not learn how it ended.
    target->send(frameOf(kPushIndex, kCommandDataToUser, out));
    logCommand("data to player", "forwarded", started);
}

void GameConnection::tunnel(int32_t index, base::Data& payload)
{
    const auto started = Clock::now();
    const std::string url = payload.readLargeData();
    std::string body = payload.readLargeData();
    auto target = tunnelTarget(url);
    base::Data failed;
    failed.writeBool(false);
    if (!target) {
        logCommand("tunnel", "refused: a url outside /varn/", started);
        answer(index, kCommandHttp, failed);
        return;
    }
    // The query is left out of the log and of the comparison below: "/a?b=1" becomes "/a". Without
    // a '?' find returns npos and the whole target is kept.
    const std::string path = target->substr(0, target->find('?'));
    // The tunnel carries no status, so a capped call is a plain failure the game retries later.
    if (path == kFacebookLoginPath && context_.facebookLogins.retryAfter(address_, Clock::now()).count() > 0) {
        logCommand("tunnel " + path, "refused: Facebook logins capped", started);
        answer(index, kCommandHttp, failed);
        return;
    }
    // The method follows from the body, as the frame does not name one: empty means GET. The
    // player is the one logged in on this line, or empty before a login.
    TunnelRequest request{body.empty() ? "GET" : "POST", *target, std::move(body), player_};
    withStorage<TunnelAnswer>([request](GameServices& services) { return services.answerTunnel(request); },
                              [this, index, path, started](TunnelAnswer& reply) {
                                  base::Data out;
                                  // Only 200 is a success. Any other status, such as 404, becomes
                                  // a single false without the body, and the number goes to the
                                  // log.
                                  const bool ok = reply.status == 200;
                                  out.writeBool(ok);
                                  if (ok) out.writeLargeData(reply.body.data(), int(reply.body.size()));
                                  logCommand("tunnel " + path, std::to_string(reply.status), started);
                                  answer(index, kCommandHttp, out);
                              });
}

// Has the form of a good answer, but with a length of -1 where the record would follow. The line
// stays open.
void GameConnection::refuseData(int32_t index, int32_t kind)
{
    base::Data out;
    out.writeUTF(player_);
    out.writeInt32(kind);
    out.writeInt32(kFailedLength);
    answer(index, kCommandDataToServer, out);
}

void GameConnection::dataRequest(int32_t index, base::Data& payload)
{
    const auto started = Clock::now();
    payload.readUTF();  // the sender's own name: the login says who it is
    const int32_t kind = payload.readInt32();
    auto bytes = countedBytes(payload);
    if (!bytes) {
        closeNow("data request with a false length");
        return;
    }
    // Scores, kind 9, are the only data taken, and only after a login. The counted bytes were
    // checked before this, so a false length closes the line even for a kind that is unknown.
    if (player_.empty() || kind != kScoreKind) {
        logCommand("data request", player_.empty() ? "refused: no login" : "refused: unknown kind", started);
        refuseData(index, kind);
        return;
    }
    submitScore(index, kind, *bytes, started);
}

void GameConnection::submitScore(int32_t index, int32_t kind, const std::vector<unsigned char>& record,
                                 Clock::time_point started)
{
    auto score = decodeScore(record);
    // Rounds run from 0 to 13, both included, and the play time must be above zero; a record
    // outside that never reaches storage.
    if (!score || score->round < 0 || score->round > kLastRound || score->playSeconds <= 0) {
        logCommand("score", "refused: not a score", started);
        refuseData(index, kind);
        return;
    }
    // Whatever the record claims, the score belongs to whoever logged in on this line.
    score->playerId = player_;
    score->userName = player_;
    withStorage<ScoreAnswer>(
        [submitted = *score](GameServices& services) { return services.submitScore(submitted); },
        [this, index, kind, started](ScoreAnswer& stored) {
            using Outcome = ScoreAnswer::Outcome;
            if (stored.outcome == Outcome::Refused || stored.outcome == Outcome::StorageFailed) {
                logCommand("score", stored.outcome == Outcome::Refused ? "refused" : "storage error", started);
                refuseData(index, kind);
                return;
            }
            // The client gets the record that storage returned, not the one it sent, so after a
            // score that is not better it can still show what is stored.
            const std::vector<unsigned char> bytes = encodeScore(stored.record);
            base::Data out;
            out.writeUTF(player_);
            out.writeInt32(kind);
            out.writeInt32(int32_t(bytes.size()));
            out.writeBytes(bytes.data(), int(bytes.size()));
            // Only a new best reaches the news bucket below, so ordinary scores use up none of the
            // player's share.
            const bool news = stored.outcome == Outcome::NewBest;
            logCommand("score", news ? "new best" : "not better", started);
            answer(index, kCommandDataToServer, out);
            // A new best is news for every other player online, a few a minute per player at
            // most and within the process's budget of such frames: nobody can make the server
            // shout at everyone by sending scores.
            if (news && newsBucket_.take(Clock::now())) tellOthers(frameOf(kPushIndex, kCommandDataToServer, out));
        });
}

void GameConnection::tellOthers(const Frame& news)
{
    auto listeners = context_.sessions.loggedIn();
    // The sender has its own answer already, so it is taken out before the cost is counted: with
    // 200 logged in, itself among them, 199 frames are charged.
    std::erase_if(listeners, [this](const auto& other) { return other.get() == this; });
    // All or nothing: if the budget does not cover every listener, nobody is told. The score is
    // stored all the same.
    if (!context_.news.spend(listeners.size(), Clock::now())) return;
    for (const auto& other : listeners) other->send(news);
}

void GameConnection::saveFile(int32_t index, base::Data& payload)
{
    const auto started = Clock::now();
    const std::string path = payload.readUTF();
    auto bytes = countedBytes(payload);
    if (!bytes) {
        closeNow("file save with a false length");
        return;
    }
    // Checked against the player logged in on this line, not a name from the payload. A refusal is
    // a plain false and leaves the line open, while a false length above closes it.
    if (!maySaveFile(player_, path)) {
        base::Data refused;
        refused.writeBool(false);
        logCommand("file save", "refused: not the player's file", started);
        answer(index, kCommandSaveFile, refused);
        return;
    }
    // The bytes are moved into the job, so a large save is not copied again here. Later frames
    // wait until it is done, so a load sent right after a save runs behind it.
    withStorage<bool>(
        [path, bytes = std::move(*bytes)](GameServices& services) { return services.saveFile(path, bytes); },
        [this, index, started](bool& saved) {
            base::Data out;
            out.writeBool(saved);
            logCommand("file save", saved ? "saved" : "storage error", started);
            answer(index, kCommandSaveFile, out);
        });
}

void GameConnection::loadFile(int32_t index, base::Data& payload)
{
    const auto started = Clock::now();
    const std::string path = payload.readUTF();
    if (!mayLoadFile(player_, path)) {
        base::Data refused;
        // -1 marks a refusal; a file that does not exist is answered with 0 below.
        refused.writeInt32(kFailedLength);
        logCommand("file load", "refused: not the player's file", started);
        answer(index, kCommandLoadFile, refused);
        return;
    }
    withStorage<FileLoad>([path](GameServices& services) { return services.loadFile(path); },
                          [this, index, started](FileLoad& file) {
                              if (file.storageFailed) {
                                  // The game takes any answer without bytes for an empty file, and
                                  // would then save that over the real one: better no answer and a
                                  // new line, whose login does not load again.
                                  logCommand("file load", "storage error", started);
                                  closeNow("storage error");
                                  return;
                              }
                              base::Data out;
                              // A missing file and an empty one both give length 0 and no bytes;
                              // only the log tells them apart.
                              out.writeInt32(file.bytes ? int32_t(file.bytes->size()) : 0);
                              if (file.bytes && !file.bytes->empty())
                                  out.writeBytes(file.bytes->data(), int(file.bytes->size()));
                              logCommand("file load", file.bytes ? "loaded" : "no file", started);
                              answer(index, kCommandLoadFile, out);
                          });
}

void GameConnection::logCommand(const std::string& command, const std::string& outcome, Clock::time_point started)
{
    // Measured from the start of the command to its outcome, so time spent waiting for a storage
    // worker is included. 12345 microseconds are logged as "12.3 ms".
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started).count();
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1f ms", double(took) / 1000.0);
    context_.log("game " + command + " " + outcome + " " + duration + " from " + address_);
}

}  // namespace server
