// What one prepared insert and one point select cost on each back end. SQLite runs on a file
// in a temporary folder; PostgreSQL only when NORRIK_BENCH_POSTGRES names a database
// (postgresql://...), where the benchmark makes its own table and drops it afterwards.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "storage/database.h"

namespace {

// The open connection and the table one benchmark run works on. A null db means that preparation
// failed, and callers must stop there.
struct BenchDatabase {
    std::unique_ptr<server::Database> db;
    std::string table;
};

// Opens url and makes a fresh table of scores in it; null db with the reason printed.
BenchDatabase prepare(const std::string& url, const std::string& dataDir) {
    BenchDatabase bench;
    std::string error;
    bench.db = server::openDatabase(url, dataDir, error);
    if (!bench.db) {
        std::fprintf(stderr, "storage_bench: %s\n", error.c_str());
        return bench;
    }
    // The process id keeps two programs on the same PostgreSQL database apart. Within one program
    // the name repeats, so each run has to drop its table before the next can create it.
    bench.table = "bench_scores_" + std::to_string(getpid());
    const auto created = bench.db->query("CREATE TABLE " + bench.table +
                                         " (id BIGINT PRIMARY KEY, name TEXT NOT NULL, score BIGINT NOT NULL)");
    if (!created) {
        std::fprintf(stderr, "storage_bench: %s\n", created.error.c_str());
        bench.db.reset();
    }
    return bench;
}

void dropTable(BenchDatabase& bench) {
    if (bench.db) bench.db->query("DROP TABLE " + bench.table);
}

void insertRows(benchmark::State& state, const std::string& url, const std::string& dataDir) {
    BenchDatabase bench = prepare(url, dataDir);
    if (!bench.db) {
        state.SkipWithError("cannot open the database");
        return;
    }
    const std::string insert = "INSERT INTO " + bench.table + " (id, name, score) VALUES (?, ?, ?)";
    // Keys count up from 1 in a fresh table, so no insert meets a duplicate primary key.
    std::int64_t id = 0;
    for (auto _ : state) {
        ++id;
        const auto result = bench.db->query(insert, {id, std::string("tomte"), id * 7});
        if (!result) {
            state.SkipWithError(result.error.c_str());
            // SkipWithError does not leave the loop by itself. Breaking rather than returning
            // still reaches dropTable.
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    dropTable(bench);
}

void selectByKey(benchmark::State& state, const std::string& url, const std::string& dataDir) {
    BenchDatabase bench = prepare(url, dataDir);
    if (!bench.db) {
        state.SkipWithError("cannot open the database");
        return;
    }
    constexpr std::int64_t kRows = 10000;
    // The table is filled before the timed loop, so these inserts are not part of the measured
    // time.
    bench.db->transaction([&] {
        for (std::int64_t id = 1; id <= kRows; ++id) {
            bench.db->query("INSERT INTO " + bench.table + " (id, name, score) VALUES (?, ?, ?)",
                            {id, "player " + std::to_string(id), id * 7});
        }
        return true;
    });
    const std::string select = "SELECT name, score FROM " + bench.table + " WHERE id = ?";
    std::int64_t id = 0;
    for (auto _ : state) {
        // Walks the keys 1 to 10000 and wraps: 0 gives 1, 9999 gives 10000, and 10000 gives 1
        // again. Every lookup therefore asks for a key that the fill loop inserted.
        id = id % kRows + 1;
        const auto result = bench.db->query(select, {id});
        if (result.rows.size() != 1) {
            state.SkipWithError("the row was not found");
            break;
        }
        benchmark::DoNotOptimize(result.rows[0].integer(1));
    }
    state.SetItemsProcessed(state.iterations());
    dropTable(bench);
}

}  // namespace

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so whatever is left afterwards is
    // reported as unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    std::string folder = (std::filesystem::temp_directory_path() / "norrik-storage-bench-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so folder holds the real path only after
    // this call.
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "storage_bench: no temporary folder\n");
        return 1;
    }
    const std::string sqlite = "sqlite:" + (std::filesystem::path(folder) / "bench.db").string();
    // Registered at run time because the url and folder are known only now; both are passed on
    // after the state argument.
    benchmark::RegisterBenchmark("PreparedInsert/SQLite", insertRows, sqlite, folder);
    benchmark::RegisterBenchmark("PointSelect/SQLite", selectByKey, sqlite, folder);
    // An unset variable and an empty one both leave PostgreSQL out.
    if (const char* postgres = std::getenv("NORRIK_BENCH_POSTGRES"); postgres && *postgres) {
        benchmark::RegisterBenchmark("PreparedInsert/PostgreSQL", insertRows, std::string(postgres), folder);
        benchmark::RegisterBenchmark("PointSelect/PostgreSQL", selectByKey, std::string(postgres), folder);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::error_code ignored;
    // The error_code overload does not report a failed removal by throwing, so leftover files do
    // not change the exit status.
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
