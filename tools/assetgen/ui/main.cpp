// assetgen_ui: paints the UI art from assets/ui into the resource folders: the sprite sheets and
// plain textures ("textures"), the language tables ("lang") and the number fonts ("fonts").
#include "Mockup.h"
#include "NumberFont.h"
#include "Preview.h"
#include "SheetWriter.h"
#include "TextFont.h"
#include "Textures.h"
#include "UiSource.h"
#include "Widgets.h"

#include "engine/core/Log.h"
#include "engine/data/PropertyList.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace fs = std::filesystem;
using namespace uigen;

namespace {

// Filled by parseArgs. After a successful parse, source is set and at least one of out and preview
// is too; an empty out or preview makes main skip that kind of output.
struct Options {
    std::string source;
    std::string out;
    std::string preview;
};

// Each option takes the argument after it as its value, and a repeated option keeps the last one.
bool parseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i past the value it takes. At the end of the arguments it returns false, so a
        // trailing "--out" matches none of the tests below and reaches the error message.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (a == "--source" && value(o.source)) continue;
        if (a == "--out" && value(o.out)) continue;
        if (a == "--preview" && value(o.preview)) continue;
        hop::log("assetgen_ui: unknown or incomplete argument [%s]", a.c_str());
        return false;
    }
    // An empty value counts as not given, so --out "" without a preview also ends here.
    if (o.source.empty() || (o.out.empty() && o.preview.empty())) {
        hop::log("usage: assetgen_ui --source assets/ui --out build/Resources [--preview DIR]");
        return false;
    }
    return true;
}

bool makeDir(const std::string& dir) {
    std::error_code ec;
    // Creates missing parents too, and a folder that already exists is no error. The error_code
    // overload reports failures through ec instead of throwing.
    fs::create_directories(dir, ec);
    if (ec) {
        hop::log("assetgen_ui: cannot create [%s]: %s", dir.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

// The language table of one language: every key to its frame, "FONT_NUMBER" to the font file, and
// the keys of texts.json to their texts.
bool writeLanguageTables(const UiSource& source, const std::vector<LocalEntry>& entries, const std::string& dir) {
    Spec fonts(&source.fonts);
    for (const Language& lang : languages()) {
        // A fresh table for each language, since it is moved away when the file is written.
        hop::ValueMap table;
        for (const LocalEntry& e : entries)
            if (e.lang == lang.code) table[e.key] = e.frame;
        Spec font = fonts.child(lang.code.c_str());
        if (!font.has("file")) {
            hop::log("assetgen_ui: fonts.json has no number font for [%s]", lang.code.c_str());
            return false;
        }
        table["FONT_NUMBER"] = font.str("file") + ".fnt";
        // Runs after the frames and FONT_NUMBER are in the table, so the count test catches a text
        // key that clashes with either of them as well as one given twice in texts.json.
        for (const Spec& text : Spec(&source.texts).list("texts")) {
            const std::string value = text.text("text", lang.code);
            if (value.empty() || table.count(text.str("key"))) {
                hop::log("assetgen_ui: texts.json: [%s] has no %s text or names a key twice", text.str("key").c_str(),
                         lang.code.c_str());
                return false;
            }
            table[text.str("key")] = value;
        }
        // The first failure ends the run, and tables of earlier languages stay on disk.
        if (!hop::writePropertyListFile(hop::Value(std::move(table)), dir + "/" + lang.tableFile)) return false;
    }
    return true;
}

}  // namespace

// Exits with 2 for bad arguments, 1 for any later failure and 0 on success. The resources and the
// preview are built from the same painted surfaces.
int main(int argc, char** argv) {
    Options opts;
    if (!parseArgs(argc, argv, opts)) return 2;
    if (!checkFonts()) return 1;
    UiSource source;
    if (!source.load(opts.source)) return 1;

    // Paint every frame and check that names and keys are unique.
    std::vector<Frame> frames;
    std::vector<LocalEntry> entries;
    Spec pictures(&source.pictures);
    for (const Spec& spec : pictures.list("pictures"))
        if (!paintPicture(source, spec, frames, entries)) return 1;
    // Names must be unique over all sheets and languages together, not just within one sheet,
    // because the language tables refer to a frame by its name alone.
    std::set<std::string> names;
    for (const Frame& f : frames) {
        if (!names.insert(f.name).second) {
            hop::log("assetgen_ui: the frame name [%s] is used twice", f.name.c_str());
            return 1;
        }
    }
    std::set<std::string> keys;
    for (const LocalEntry& e : entries) {
        // The language is part of the compared string, so one key may appear once in each
        // language: "en:title" and "fr:title" can stand together, a second "en:title" stops the
        // run.
        if (!keys.insert(e.lang + ":" + e.key).second) {
            hop::log("assetgen_ui: the key [%s] is given twice for [%s]", e.key.c_str(), e.lang.c_str());
            return 1;
        }
    }
    // Holds pointers into frames, so nothing may be added to or removed from that vector from here
    // on. The map also makes the sheets come out in name order.
    std::map<std::string, std::vector<const Frame*>> bySheet;
    for (const Frame& f : frames) bySheet[f.sheet].push_back(&f);

    // Plain textures.
    std::vector<std::pair<std::string, Surface>> textures;
    Spec textureList(&source.textures);
    for (const Spec& spec : textureList.list("textures")) {
        Surface s(1, 1);
        if (!paintTexture(spec, s)) return 1;
        textures.emplace_back(spec.str("file"), std::move(s));
    }

    // Folders and files are started only after the frames and textures have been painted and the
    // names and keys checked, so an error there ends the run before main writes anything.
    if (!opts.out.empty()) {
        std::string texDir = opts.out + "/textures", langDir = opts.out + "/lang", fontDir = opts.out + "/fonts";
        if (!makeDir(texDir) || !makeDir(langDir) || !makeDir(fontDir)) return 1;
        for (const auto& sheet : bySheet) {
            PackedSheet packed;
            if (!packSheet(sheet.first, sheet.second, packed) || !writeSheet(packed, texDir)) return 1;
        }
        for (const auto& t : textures)
            if (!writePng(texDir + "/" + t.first, t.second)) return 1;
        if (!writeLanguageTables(source, entries, langDir)) return 1;
        if (!writeTextFonts(source, fontDir)) return 1;
    }
    // Number fonts (written with the resources, shown in the preview).
    std::vector<std::pair<std::string, Surface>> fontPages;
    Spec fonts(&source.fonts);
    for (const Language& lang : languages()) {
        Surface page(1, 1);
        // The fonts are painted even for a preview alone, because the preview shows their pages;
        // dir is then empty. With an output folder, the fonts directory was already made above.
        std::string dir = opts.out.empty() ? "" : opts.out + "/fonts";
        if (!writeNumberFont(fonts.child(lang.code.c_str()), dir, &page)) return 1;
        fontPages.emplace_back(fonts.child(lang.code.c_str()).str("file") + ".png", std::move(page));
    }

    if (!opts.preview.empty()) {
        if (!makeDir(opts.preview)) return 1;
        // One contact sheet for each pair of sheet and language: 4 sheets in 2 languages give 8.
        for (const auto& sheet : bySheet)
            for (const Language& lang : languages())
                if (!writeContactSheet(sheet.first, lang.code, sheet.second, opts.preview)) return 1;
        // Borrows the surfaces held by textures and fontPages, so both vectors must stay unchanged
        // while strip is in use.
        std::vector<std::pair<std::string, const Surface*>> strip;
        for (const auto& t : textures) strip.emplace_back(t.first, &t.second);
        for (const auto& f : fontPages) strip.emplace_back(f.first, &f.second);
        if (!writeImageStrip("textures", strip, opts.preview)) return 1;
        // Lets the mockups look up a texture by its file name; it borrows the surfaces as well.
        std::map<std::string, const Surface*> textureByName;
        for (const auto& t : textures) textureByName[t.first] = &t.second;
        if (!writeMockups(Spec(&source.mockups), source, frames, entries, textureByName, opts.preview)) return 1;
    }
    return 0;
}
