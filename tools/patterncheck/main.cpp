// patterncheck: turns the authored pattern source into "patterns.plist", proves every pattern of
// a catalogue crossable, prints the table of measures and draws the preview sheet.
#include "tools/patterncheck/CatalogueChecker.h"
#include "tools/patterncheck/PatternSource.h"
#include "tools/patterncheck/PreviewSheet.h"

#include "engine/data/PropertyList.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

using namespace patterncheck;

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: patterncheck build SOURCE.txt OUT.plist [--table FILE] [--preview FILE.png]\n"
                 "       patterncheck check CATALOGUE.plist [--table FILE] [--preview FILE.png]\n"
                 "build writes OUT.plist only when the catalogue passes; both exit 1 when it does not.\n");
    return 2;
}

bool readText(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Reads a catalogue back from a property-list file, checks it and writes the outputs; the names
// of the authored source are kept when given.
int checkFile(const std::string& plistPath, const Catalogue* named, const std::string& tablePath,
              const std::string& previewPath) {
    std::vector<RuleBreak> breaks;
    Catalogue catalogue = readCatalogue(hop::readPropertyListFile(plistPath), breaks);
    if (named && named->getCount() == catalogue.getCount()) {
        for (int i = 0; i < catalogue.getCount(); ++i) {
            catalogue.patterns[i].name = named->patterns[i].name;
        }
    }
    CheckReport report;
    if (breaks.empty()) {
        report = checkCatalogue(catalogue);
    } else {
        report.breaks = breaks;
    }
    std::string table = formatReport(report);
    if (!tablePath.empty() && !writeText(tablePath, table)) {
        std::fprintf(stderr, "patterncheck: cannot write the table [%s]\n", tablePath.c_str());
        return 1;
    }
    if (tablePath.empty() || !report.isFair()) {
        std::fputs(table.c_str(), report.isFair() ? stdout : stderr);
    } else {
        // The build shows one line; the table is in its file for whoever wants the measures.
        std::printf("patterncheck: %d patterns, every one of %d pairs can be crossed (%d crossings); table in %s\n",
                    catalogue.getCount(), report.pairs, report.crossings, tablePath.c_str());
    }
    if (!previewPath.empty() && !writePreviewSheet(catalogue, report, previewPath)) {
        return 1;
    }
    return report.isFair() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    std::string command = argv[1];
    std::vector<std::string> positional;
    std::string tablePath, previewPath;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--table") == 0 && i + 1 < argc) {
            tablePath = argv[++i];
        } else if (std::strcmp(argv[i], "--preview") == 0 && i + 1 < argc) {
            previewPath = argv[++i];
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (command == "check" && positional.size() == 1) {
        return checkFile(positional[0], nullptr, tablePath, previewPath);
    }
    if (command != "build" || positional.size() != 2) {
        return usage();
    }
    std::string text;
    if (!readText(positional[0], text)) {
        std::fprintf(stderr, "patterncheck: cannot read the source [%s]\n", positional[0].c_str());
        return 1;
    }
    Catalogue catalogue;
    std::vector<std::string> errors;
    if (!parsePatternSource(text, catalogue, errors)) {
        for (const std::string& e : errors) {
            std::fprintf(stderr, "patterncheck: %s: %s\n", positional[0].c_str(), e.c_str());
        }
        return 1;
    }
    // The catalogue is checked as the game will read it: written, then read back from the file.
    std::string out = positional[1];
    std::string pending = out + ".pending";
    if (!hop::writePropertyListFile(writeCatalogue(catalogue), pending)) {
        return 1;
    }
    int result = checkFile(pending, &catalogue, tablePath, previewPath);
    if (result != 0) {
        // No catalogue at all rather than a stale one that was proven for other patterns.
        std::remove(pending.c_str());
        std::remove(out.c_str());
        std::fprintf(stderr, "patterncheck: the catalogue is rejected; %s is not written\n", out.c_str());
        return result;
    }
    if (std::rename(pending.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "patterncheck: cannot move the catalogue into [%s]\n", out.c_str());
        return 1;
    }
    return 0;
}
