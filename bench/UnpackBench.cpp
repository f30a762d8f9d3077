// Unpacking an issue package with ZipExtractor, against the least the work
// can cost (raw zlib inflate, the CRC and the file writes, from a package
// already in memory) and against the unzip command. The package is as a
// real issue is: Chinese article XML, deflated; JPEG-like pictures that
// deflate by about 1%, some stored and some deflated; a few hundred files.
// Two more packages keep every picture stored, or every picture deflated.
// Prints, for each, the speed against the least cost (goal: 0.9 or more)
// and against unzip (goal: 1.5 or more); more is faster.
#include "platform/core/Files.h"
#include "store/ZipExtractor.h"

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

// POSIX has the program declare this variable itself. posix_spawnp below passes it on, so that
// unzip runs with the benchmark's own environment.
extern char** environ;

namespace {

// Mixed stores the page and cover pictures and deflates the smaller ones inside the articles; the
// other two treat every picture alike. Article XML is deflated in all three.
enum class Pictures { Mixed, Stored, Deflated };
const char* nameOf(Pictures kind)
{
    return kind == Pictures::Mixed ? "realistic" : kind == Pictures::Stored ? "pictures-stored" : "pictures-deflated";
}

// An entry as the least-cost unpacking sees it: where its bytes lie.
struct Planned {
    std::string path;
    // 0 means stored. Anything else is unpacked as deflate.
    int method = 0;
    // Counted from the start of the package to the entry's first data byte, past its local header,
    // so it indexes straight into Package::bytes.
    uint64_t offset = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
};

// The root folder holds the package and one output folder for each way of unpacking it; Cleanup
// removes it whole. The offsets in entries point into bytes, so both must come from the same
// finished zip.
struct Package {
    std::string root;
    std::string path;
    uint64_t unpackedBytes = 0;
    size_t files = 0;
    // A fraction: 0.01 means 1% smaller. It stays 0 when no picture was deflated.
    double deflateSaving = 0;  // of the deflated pictures
    std::string bytes;         // the package in memory
    std::vector<std::string> folders;
    std::vector<Planned> entries;
};

// Builds one package and is then spent: the counters and the random state carry on from call to
// call, so each package needs a Maker of its own. The seed is fixed and the kind does not change
// what is drawn, so the three packages hold the same file contents and differ in how these are
// packed.
class Maker {
public:
    explicit Maker(Pictures kind)
        : kind_(kind)
    {
    }

    Package make()
    {
        Package package;
        // mkdtemp writes the real name over the X's in place, so base holds the folder's name once
        // the call has returned.
        std::string base = std::filesystem::temp_directory_path().string() + "/pelora-bench-XXXXXX";
        package.root = ::mkdtemp(base.data()) ? base : std::string();
        package.path = package.root + "/1001.zip";
        zip_ = zipOpen64(package.path.c_str(), APPEND_STATUS_CREATE);
        std::string list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articlelist>\n";
        for (const char* folder : {"articlelist/", "article/", "articlemisc/"})
            addFolder(folder);
        // Each article gives one XML file, one page picture and four smaller ones, and the first
        // article has a second page. With the list and the cover that makes 60 * 6 + 1 + 2 = 363
        // files.
        for (int article = 1; article <= 60; ++article) {
            std::string aid = std::to_string(10010 + article);
            list += "  <article><aid>" + aid + "</aid><title>第" + std::to_string(article) + "篇：城市与乡村</title>"
                + "<magid>1001</magid><author>编辑部</author></article>\n";
            add("article/" + aid + ".xml", articleXml(aid), true);
            addFolder("articlemisc/" + aid + "/");
            int pages = article == 1 ? 2 : 1;
            for (int page = 1; page <= pages; ++page)
                add("articlemisc/" + aid + "/page" + std::to_string(page) + ".jpg", picture(150000), deflatePages());
            for (int n = 1; n <= 4; ++n) {
                char name[32];
                std::snprintf(name, sizeof name, "pic%05d.jpg", n);
                // Sizes run from 40,000 to 99,999 bytes.
                add("articlemisc/" + aid + "/" + name, picture(40000 + random_() % 60000), deflatePictures());
            }
        }
        add("articlelist/1001.xml", list + "</articlelist>\n", true);
        addFolder("articlemisc/cover/");
        add("articlemisc/cover/1001.jpg", picture(300000), deflatePages());
        // Closing writes the zip's central directory. The file can be read back into memory and
        // walked by plan() only after this.
        zipClose(zip_, nullptr);

        package.unpackedBytes = unpackedBytes_;
        package.files = files_;
        package.deflateSaving = deflatedIn_ ? 1.0 - double(deflatedOut_) / double(deflatedIn_) : 0;
        package.bytes = platform::files::readFile(package.path).value_or("");
        plan(package);
        return package;
    }

private:
    bool deflatePages() const { return kind_ == Pictures::Deflated; }
    bool deflatePictures() const { return kind_ != Pictures::Stored; }

    // A name that ends in a slash and has no data is how a zip marks a folder; plan() tells
    // folders from files by that slash.
    void addFolder(const std::string& name)
    {
        zip_fileinfo info {};
        zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0);
        zipCloseFileInZip(zip_);
    }

    void add(const std::string& name, const std::string& content, bool deflate)
    {
        zip_fileinfo info {};
        zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, deflate ? Z_DEFLATED : 0,
            deflate ? Z_DEFAULT_COMPRESSION : 0, 0);
        zipWriteInFileInZip(zip_, content.data(), unsigned(content.size()));
        zipCloseFileInZip(zip_);
        unpackedBytes_ += content.size();
        ++files_;
        // Deflated pictures are compressed a second time here just to learn their packed size for
        // deflateSaving. compress2 adds 6 bytes of zlib header and checksum, which hardly count
        // against 40,000 bytes or more.
        if (deflate && name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0) {
            // out goes in as the room available, the largest size compress2 can need, and comes
            // back as the size it used.
            uLongf out = compressBound(uLong(content.size()));
            std::string packed(out, '\0');
            compress2(reinterpret_cast<Bytef*>(packed.data()), &out, reinterpret_cast<const Bytef*>(content.data()),
                uLong(content.size()), Z_DEFAULT_COMPRESSION);
            deflatedIn_ += content.size();
            deflatedOut_ += out;
        }
    }

    std::string articleXml(const std::string& aid)
    {
        static const char* const sentences[] = {"清晨的街道上，卖早点的摊贩已经支起了炉子，", "老人们在公园里打太极拳，",
            "年轻人匆匆赶往地铁站，手里拿着豆浆和油条。", "这座城市的节奏，在这一刻显得从容而温和。",
            "记者走访了十几个社区，听到了许多不同的声音。", "有人说，变化来得太快，"};
        std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<articledetail>\n<aid>" + aid
            + "</aid>\n<magid>1001</magid>\n<title>城市与乡村</title>\n<author>编辑部</author>\n";
        // 24 blocks of 5 sentences draw 120 times from the same six, so the text repeats a lot and
        // deflates far better than the pictures.
        for (int block = 0; block < 24; ++block) {
            std::string paragraph;
            for (int s = 0; s < 5; ++s)
                paragraph += sentences[random_() % 6];
            xml += "<content><![CDATA[<p>" + paragraph + "</p>]]></content>\n";
        }
        return xml + "</articledetail>\n";
    }

    // Entropy-coded picture data as a JPEG holds it: random bytes, with the
    // stuffed zero after each 0xFF and a few more zeros, so that deflate
    // takes off about 1%.
    std::string picture(size_t size)
    {
        std::string data(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            unsigned value = unsigned(random_());
            // The top byte decides and the low byte is the data, so about 12 in 256 bytes become
            // zero. A value of 0x0B0000FF gives 0, since 11 is below 12; 0x0C0000FF gives 0xFF,
            // and the byte after it is then forced to 0.
            data[i] = (value >> 24) < 12 ? '\0' : char(value);
            if (i > 0 && data[i - 1] == char(0xff))
                data[i] = '\0';
        }
        return data;
    }

    // Where each entry's bytes lie, read once with minizip before timing.
    static void plan(Package& package)
    {
        std::set<std::string> folders;
        unzFile zip = unzOpen64(package.path.c_str());
        for (int rc = unzGoToFirstFile(zip); rc == UNZ_OK; rc = unzGoToNextFile(zip)) {
            unz_file_info64 info {};
            char name[1024];
            unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
            std::string path = name;
            if (!path.empty() && path.back() == '/') {
                // Kept without the slash, so "article/" becomes "article". The set also puts the
                // names in order.
                folders.insert(path.substr(0, path.size() - 1));
                continue;
            }
            int method = 0, level = 0;
            // The last argument opens the entry raw, without inflating it, so the stream position
            // read next is where the packed bytes begin. That position can be asked for only while
            // the entry is open.
            unzOpenCurrentFile2(zip, &method, &level, 1);
            package.entries.push_back(
                {path, method, uint64_t(unzGetCurrentFileZStreamPos64(zip)), info.compressed_size, info.uncompressed_size});
            unzCloseCurrentFile(zip);
        }
        unzClose(zip);
        package.folders.assign(folders.begin(), folders.end());  // parents sort first
    }

    Pictures kind_;
    std::mt19937 random_ {7};
    zipFile zip_ = nullptr;
    uint64_t unpackedBytes_ = 0;
    size_t files_ = 0;
    uint64_t deflatedIn_ = 0;
    uint64_t deflatedOut_ = 0;
};

// The map outlives main's local objects, so Cleanup can still walk it. Adding an entry to a
// std::map leaves references to the others valid, so the benchmarks may hold on to theirs.
std::map<Pictures, Package>& packages()
{
    static std::map<Pictures, Package> made;
    return made;
}

// Makes the package at the first request. main asks for all three kinds before the benchmarks run,
// so these find theirs ready.
Package& package(Pictures kind)
{
    auto it = packages().find(kind);
    if (it == packages().end())
        it = packages().emplace(kind, Maker(kind).make()).first;
    return it->second;
}

// Works through its destructor as main returns, and takes away the packages along with whatever
// was unpacked beside them.
struct Cleanup {
    ~Cleanup()
    {
        for (auto& [kind, made] : packages())
            platform::files::removeRecursively(made.root);
    }
};

// write may take fewer bytes than it was given, so the loop goes on from where the last call
// stopped. A size of 0 succeeds without a call.
bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// The least the unpacking can cost: the folders, and for each file its
// inflate (or nothing, when stored), its CRC and its writes.
bool leastCost(const Package& package, const std::string& folder, std::vector<unsigned char>& buffer, z_stream& stream)
{
    ::mkdir(folder.c_str(), 0700);
    // mkdir makes one level at a time, so "articlemisc" has to come before "articlemisc/10011".
    for (const std::string& sub : package.folders)
        ::mkdir((folder + "/" + sub).c_str(), 0755);
    const auto* bytes = reinterpret_cast<const unsigned char*>(package.bytes.data());
    // Gathers the CRCs for DoNotOptimize below, so that the compiler cannot drop them as unused.
    // They are computed for their cost and not compared with the package's own.
    uLong sum = 0;
    for (const Planned& entry : package.entries) {
        int fd = ::open((folder + "/" + entry.path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        uLong crc = crc32_z(0, nullptr, 0);
        if (entry.method == 0) {
            crc = crc32_z(crc, bytes + entry.offset, size_t(entry.size));
            writeAll(fd, bytes + entry.offset, size_t(entry.size));
        } else {
            // Readies the one stream for the next entry and keeps its memory, so no file pays for
            // setting up inflate again.
            inflateReset(&stream);
            // The cast is there because zlib declares next_in without const; inflate only reads
            // from it.
            stream.next_in = const_cast<unsigned char*>(bytes + entry.offset);
            stream.avail_in = uInt(entry.compressedSize);
            int rc = Z_OK;
            // inflate returns Z_OK while there is more to come, and Z_STREAM_END or an error ends
            // the loop. The last piece still gets its CRC and write, since the test comes after
            // them. The 300,000-byte cover, when deflated, takes two turns of the 262,144-byte
            // buffer: 262,144 bytes, then 37,856.
            while (rc == Z_OK) {
                stream.next_out = buffer.data();
                stream.avail_out = uInt(buffer.size());
                rc = inflate(&stream, Z_NO_FLUSH);
                size_t produced = buffer.size() - stream.avail_out;
                crc = crc32_z(crc, buffer.data(), produced);
                writeAll(fd, buffer.data(), produced);
            }
        }
        sum += crc;
        ::close(fd);
    }
    benchmark::DoNotOptimize(sum);
    return true;
}

// Counts unpacked bytes, so the speeds shown compare directly whatever the packing.
void report(benchmark::State& state, const Package& package)
{
    state.SetBytesProcessed(int64_t(state.iterations() * package.unpackedBytes));
}

void BM_ZipExtractor(benchmark::State& state, Pictures kind)
{
    auto& space = package(kind);
    std::string folder = space.root + "/ours";
    for (auto _ : state) {
        // Removing the last turn's output is left out of the time, and each turn starts without
        // its folder.
        state.PauseTiming();
        platform::files::removeRecursively(folder);
        state.ResumeTiming();
        auto result = ZipExtractor::extract(space.path, folder);
        if (result != ZipExtractor::Result::Success)
            state.SkipWithError(ZipExtractor::describe(result));
    }
    report(state, space);
}

void BM_LeastCost(benchmark::State& state, Pictures kind)
{
    auto& space = package(kind);
    std::string folder = space.root + "/least";
    // The buffer and the inflate state are made once, outside the loop, so their allocation is not
    // timed.
    std::vector<unsigned char> buffer(256 * 1024);
    z_stream stream {};
    // Negative window bits select raw deflate: zip entries carry no zlib header or checksum.
    inflateInit2(&stream, -MAX_WBITS);
    for (auto _ : state) {
        state.PauseTiming();
        platform::files::removeRecursively(folder);
        state.ResumeTiming();
        if (!leastCost(space, folder, buffer, stream))
            state.SkipWithError("cannot write");
    }
    inflateEnd(&stream);
    report(state, space);
}

void BM_UnzipCommand(benchmark::State& state, Pictures kind)
{
    auto& space = package(kind);
    std::string folder = space.root + "/unzip";
    for (auto _ : state) {
        state.PauseTiming();
        platform::files::removeRecursively(folder);
        state.ResumeTiming();
        // argv needs writable char pointers, hence the strings. -qq silences unzip, -o overwrites
        // without asking and -d names the target folder.
        std::string program = "unzip";
        std::string quiet = "-qq";
        std::string overwrite = "-o";
        std::string into = "-d";
        char* argv[] = {program.data(), quiet.data(), overwrite.data(), space.path.data(), into.data(),
            folder.data(), nullptr};
        pid_t pid = 0;
        int status = 0;
        // The time includes starting the process. A program that cannot be run shows up either as
        // a spawn error or as exit status 127, and both count as failure.
        if (::posix_spawnp(&pid, "unzip", nullptr, nullptr, argv, environ) != 0
            || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("unzip failed");
    }
    report(state, space);
}

// Registers a function once for each kind of package. The second argument becomes part of the
// name, as in "BM_ZipExtractor/realistic", which RatioReporter looks up, so the two must agree.
// Real time is used because unzip works in a child process, whose CPU time would not be counted
// here.
#define PELORA_UNPACK_BENCH(function)                                                                                  \
    BENCHMARK_CAPTURE(function, realistic, Pictures::Mixed)                                                            \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);      \
    BENCHMARK_CAPTURE(function, pictures_stored, Pictures::Stored)                                                     \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);      \
    BENCHMARK_CAPTURE(function, pictures_deflated, Pictures::Deflated)                                                 \
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true)

PELORA_UNPACK_BENCH(BM_ZipExtractor);
PELORA_UNPACK_BENCH(BM_LeastCost);
PELORA_UNPACK_BENCH(BM_UnzipCommand);

// Medians: the machine may be shared.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (auto& run : runs) {
            // With repetitions the library also reports aggregates such as the mean; the median
            // alone is kept, under the name without its option suffixes.
            if (run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Called after the last run, when the medians of all three ways are in.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const std::pair<Pictures, const char*> kinds[] = {{Pictures::Mixed, "realistic"},
            {Pictures::Stored, "pictures_stored"}, {Pictures::Deflated, "pictures_deflated"}};
        for (auto& [kind, name] : kinds) {
            double ours = time("BM_ZipExtractor", name), least = time("BM_LeastCost", name);
            double unzip = time("BM_UnzipCommand", name);
            // A benchmark left out by a filter has no median and reads as 0. Without our own time
            // there is nothing to compare; a missing rival prints as 0.00.
            if (ours <= 0)
                continue;
            if (!packages().count(kind))
                continue;
            const Package& space = packages().at(kind);
            char line[256];
            // Speed ratios are times turned over, the rival's divided by ours. If ours takes 40
            // ms, the least cost 36 ms and unzip 80 ms, the line says 0.90 and 2.00.
            std::snprintf(line, sizeof line,
                "%-18s %zu files, %.1f MB, deflated pictures %.1f%% smaller: against raw inflate + CRC + writes %.2f, "
                "against unzip %.2f\n",
                nameOf(kind), space.files, double(space.unpackedBytes) / 1e6, 100 * space.deflateSaving,
                least > 0 ? least / ours : 0.0, unzip > 0 ? unzip / ours : 0.0);
            GetOutputStream() << line;
        }
        GetOutputStream() << std::flush;
    }

private:
    double time(const std::string& function, const std::string& kind) const
    {
        auto it = medians_.find(function + "/" + kind);
        return it == medians_.end() ? 0 : it->second;
    }
    // Median real time per iteration. All the benchmarks report in milliseconds, so the values can
    // be divided by each other.
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv)
{
    // Repetitions of the three ways take turns, so that a busy moment of a
    // shared machine falls on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    // Placed right after the program name, so the same flag given on the command line comes later
    // and wins. args holds a pointer into the string, which must therefore outlive Initialize.
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    Cleanup cleanup;
    // Made and written out before any timing.
    for (Pictures kind : {Pictures::Mixed, Pictures::Stored, Pictures::Deflated})
        package(kind);
    ::sync();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
