// The converted-list pass of the name engine over generated rows, and, in the same
// run, the Venloc walk of trees that hold exactly those rows as files, so that the
// two costs can be set side by side. bench/name_engine.sh runs it and works out the
// ratios; run alone it times the name pass only.
//   name_engine_bench --make_tree=<folder> --rows=<n>    creates a tree and exits
//   name_engine_bench [--walk_tree=<folder>:<n>]... [benchmark flags]

#include "NameCorpus.h"

#include "engine/Conversion.h"
#include "platform/filesystem.h"
#include "venloc/SerchFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kPassSizes[] = {10'000, 1'000'000};

// Settings that exercise every rule of a row: numbering, a folder prefix and a
// replaced delimiter string.
ConvertSettings PassSettings()
{
    ConvertSettings settings;
    settings.markDelim.assign(1, '_');
    settings.useSeq = true;
    settings.digits = 4;
    settings.usePrefix = true;
    settings.prefixMode = PrefixMode::SubDir;
    settings.replaceMark = true;
    settings.replaceText.assign(1, '-');
    settings.outMode = OutMode::Same;
    return settings;
}

const NameCorpus& Corpus(std::size_t rows)
{
    static std::map<std::size_t, std::unique_ptr<NameCorpus>> corpora;
    auto& corpus = corpora[rows];
    if (!corpus)
        corpus = std::make_unique<NameCorpus>(rows);
    return *corpus;
}

// One run of the converted-list stage: every row parsed, converted, numbered,
// composed and written as its name.csv line.
void NamePass(benchmark::State& state, std::size_t rows)
{
    const NameCorpus& corpus = Corpus(rows);
    const ConvertSettings settings = PassSettings();
    CNameAnalyzer analyzer;
    analyzer.SetDelimiters((settings.stdDelims + "*").c_str());
    ElementOrder order;
    order.SetDelimiterText(3, "+");
    ConvertedRow row;
    CString line;
    for (auto _ : state) {
        SequenceNumbering numbering(settings.outMode == OutMode::Same);
        std::size_t written = 0;
        for (std::size_t i = 0; i < corpus.size(); ++i) {
            const int number = numbering.next(corpus.path(i));
            ConvertRow(analyzer, order, settings, corpus.path(i), corpus.name(i), number, row);
            line.clear();
            AppendExportLine(row, line);
            written += line.size();
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * corpus.size()));
}

void VenlocWalk(benchmark::State& state, std::string folder)
{
    unsigned files = 0;
    for (auto _ : state) {
        const auto walker = std::make_unique<CSerchFiles>(folder.c_str(), NameCorpus::kExtensions, 32);
        files = walker->gFc_GetNumOfFile();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * files));
}

// Creates every row of a corpus as an empty file under folder.
int MakeTree(const std::string& folder, std::size_t rows)
{
    const NameCorpus corpus(rows);
    const auto root = platform::internalPath(folder);
    if (!root) {
        std::fprintf(stderr, "%s cannot be held as a path\n", folder.c_str());
        return 1;
    }
    for (std::size_t i = 0; i < corpus.size(); ++i) {
        const auto file = platform::nativePath(*root + CString(corpus.path(i)) + "\\" + CString(corpus.name(i)));
        if (!file) {
            std::fprintf(stderr, "row %zu has no native name\n", i);
            return 1;
        }
        if (i % NameCorpus::kRowsPerFolder == 0)
            std::filesystem::create_directories(std::filesystem::path(*file).parent_path());
        std::FILE* created = std::fopen(file->c_str(), "w");
        if (!created) {
            std::perror(file->c_str());
            return 1;
        }
        std::fclose(created);
    }
    return 0;
}

std::string_view Flag(std::string_view argument, std::string_view name)
{
    return argument.substr(0, name.size()) == name ? argument.substr(name.size()) : std::string_view();
}

} // namespace

int main(int argc, char** argv)
{
    std::string makeTree;
    std::size_t treeRows = 0;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (const auto value = Flag(argument, "--make_tree="); !value.empty()) {
            makeTree = value;
        } else if (const auto rows = Flag(argument, "--rows="); !rows.empty()) {
            treeRows = std::strtoull(std::string(rows).c_str(), nullptr, 10);
        } else if (const auto tree = Flag(argument, "--walk_tree="); !tree.empty()) {
            // <folder>:<n>: the walk of that tree is set beside the name pass over n rows.
            const std::size_t colon = tree.rfind(':');
            const std::string folder(tree.substr(0, colon));
            const std::size_t rows = std::strtoull(std::string(tree.substr(colon + 1)).c_str(), nullptr, 10);
            benchmark::RegisterBenchmark(("VenlocWalk/" + std::to_string(rows)).c_str(), VenlocWalk, folder)
                ->Unit(benchmark::kMillisecond)->UseRealTime();
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!makeTree.empty())
        return MakeTree(makeTree, treeRows);

    for (const std::size_t rows : kPassSizes)
        benchmark::RegisterBenchmark(("NamePass/" + std::to_string(rows)).c_str(), NamePass, rows)
            ->Unit(benchmark::kMillisecond)->UseRealTime();

    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
