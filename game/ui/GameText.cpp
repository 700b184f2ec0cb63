// Free text in the game's own fonts.
#include "ui/GameText.h"

#include "engine/scene2d/TextLabel.h"

const std::vector<std::string>& GameText::fonts() {
    static const std::vector<std::string> files = [] {
        // The faces the UI art pins (assets/ui/README.md), so a name under a picture reads as the
        // picture's own caption does: first the subsets the resources ship (the only fonts the
        // browser has), then the whole faces where the system has them, for any character the
        // subsets lack.
        std::vector<std::string> list = {"text_latin.ttf", "text_zh.otf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                         "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"};
        for (const std::string& regular : hop::getDefaultTextFonts()) list.push_back(regular);
        return list;
    }();
    return files;
}

hop::TextLabel* GameText::create(const std::string& text, float fontSize, float maxWidth) {
    return hop::TextLabel::createWithFonts(text, fonts(), fontSize, maxWidth);
}
