// Unpacking a 30 MB issue package with ZipExtractor against the unzip
// command on the same file. Prints the speed ratio (unzip's time over ours;
// 1.0 means as fast, more is faster).
#include "platform/core/Files.h"
#include "store/ZipExtractor.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

extern char** environ;

namespace {

struct Workspace {
    std::string root;
    std::string package;
    uint64_t unpackedBytes = 0;

    Workspace()
    {
        std::string base = std::filesystem::temp_directory_path().string() + "/pelora-bench-XXXXXX";
        root = ::mkdtemp(base.data()) ? base : std::string();
        package = root + "/1001.zip";
        write();
    }
    ~Workspace() { platform::files::removeRecursively(root); }

    void add(zipFile zip, const std::string& name, const std::string& content)
    {
        zip_fileinfo info {};
        zipOpenNewFileInZip64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zip, content.data(), unsigned(content.size()));
        zipCloseFileInZip(zip);
        unpackedBytes += content.size();
    }

    // 60 articles: an XML text each and five pictures of about 100 KB
    // (random bytes: pictures do not compress), plus the article list and
    // the cover; about 30 MB in all.
    void write()
    {
        std::mt19937 random(7);
        auto noise = [&](size_t size) {
            std::string data(size, '\0');
            for (auto& c : data)
                c = char(random());
            return data;
        };
        zipFile zip = zipOpen64(package.c_str(), APPEND_STATUS_CREATE);
        std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
        for (int aid = 1; aid <= 60; ++aid) {
            std::string a = std::to_string(aid);
            list += "<article><aid>" + a + "</aid><title>第" + a + "篇</title><magid>1001</magid></article>\n";
            std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
            for (int block = 0; block < 60; ++block)
                text += "<content><![CDATA[<p>这是第" + a + "篇文章的第" + std::to_string(block)
                    + "段，杂志正文的一段文字，用来占据一些篇幅。</p>]]></content>\n";
            text += "</root>\n";
            add(zip, "article/" + a + ".xml", text);
            for (int picture = 1; picture <= 5; ++picture)
                add(zip, "articlemisc/" + a + "/" + a + "_" + std::to_string(picture) + ".jpg",
                    noise(90000 + size_t(random() % 20000)));
        }
        list += "</articlelist>\n";
        add(zip, "articlelist/1001.xml", list);
        add(zip, "articlemisc/cover/1001.jpg", noise(300000));
        zipClose(zip, nullptr);
    }
};

Workspace& workspace()
{
    static Workspace space;
    return space;
}

void BM_ZipExtractor(benchmark::State& state)
{
    auto& space = workspace();
    std::string folder = space.root + "/ours";
    for (auto _ : state) {
        state.PauseTiming();
        platform::files::removeRecursively(folder);
        state.ResumeTiming();
        auto result = ZipExtractor::extract(space.package, folder);
        if (result != ZipExtractor::Result::Success)
            state.SkipWithError(ZipExtractor::describe(result));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * space.unpackedBytes));
}

void BM_UnzipCommand(benchmark::State& state)
{
    auto& space = workspace();
    std::string folder = space.root + "/unzip";
    for (auto _ : state) {
        state.PauseTiming();
        platform::files::removeRecursively(folder);
        state.ResumeTiming();
        std::string program = "unzip";
        std::string quiet = "-qq";
        std::string overwrite = "-o";
        std::string into = "-d";
        char* argv[] = {program.data(), quiet.data(), overwrite.data(), space.package.data(), into.data(),
            folder.data(), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (::posix_spawnp(&pid, "unzip", nullptr, nullptr, argv, environ) != 0
            || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("unzip failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * space.unpackedBytes));
}

BENCHMARK(BM_ZipExtractor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (auto& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto ours = times_.find("BM_ZipExtractor/min_time:2.000/real_time");
        auto theirs = times_.find("BM_UnzipCommand/min_time:2.000/real_time");
        if (ours != times_.end() && theirs != times_.end() && ours->second > 0)
        {
            char line[128];
            std::snprintf(line, sizeof line, "package of %.1f MB unpacked; speed of ZipExtractor against unzip: %.2f\n",
                double(workspace().unpackedBytes) / 1e6, theirs->second / ours->second);
            GetOutputStream() << line << std::flush;
        }
    }

private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
