// The help menu's items, their texts and what they run.
#include "look/HelpMenu.h"
#include "look/TextTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace LookTest {
namespace {

// The actions capture this, so a Calls object has to stay in place and outlive any use of the
// menus built from it.
struct Calls {
    std::vector<juce::String> log;
    Tarvel::Look::HelpMenuActions actions()
    {
        // The order of the initialisers matters, as the members are filled by position.
        return {[this] { log.push_back("help window"); }, [this] { log.push_back("manual"); },
                [this](int l) { log.push_back("language " + juce::String(l)); },
                [this](int t) { log.push_back("theme " + juce::String(t)); }, [this] { log.push_back("about"); }};
    }
};

// The items of a menu, "-" for separators, sub-menu items as "parent/child".
void collect(const juce::PopupMenu& menu, const juce::String& prefix, std::vector<juce::PopupMenu::Item>& items,
             juce::StringArray& names)
{
    // Walks depth first in menu order. Separators and sub-menu parents are not added to items, so
    // the two lists can differ in length: the full menu gives 11 names but 10 items.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
        const auto& item = it.getItem();
        if (item.isSeparator) {
            names.add("-");
            continue;
        }
        if (item.subMenu != nullptr) {
            collect(*item.subMenu, prefix + item.text + "/", items, names);
            continue;
        }
        names.add(prefix + item.text);
        // Stored as a copy, so the action can still be run after the walk.
        items.push_back(item);
    }
}

class HelpMenu : public ::testing::Test {
protected:
    void TearDown() override { Tarvel::Look::selectLanguage(Tarvel::Look::english); }
    juce::Component owner;
    Calls calls;
};

} // namespace

TEST_F(HelpMenu, ItemsInOrderWithTheirActions)
{
    Tarvel::Look::selectLanguage(Tarvel::Look::english);
    juce::PopupMenu menu;
    // Missing from the expected names, so building has to empty the menu first.
    menu.addItem("left over", [] {});
    Tarvel::Look::buildHelpMenu(menu, nullptr, owner, calls.actions());

    std::vector<juce::PopupMenu::Item> items;
    juce::StringArray names;
    collect(menu, "", items, names);
    const juce::StringArray expected{"Help window",
                                     "User manual",
                                     "Language/" + juce::String(juce::CharPointer_UTF8("Espa\xc3\xb1ol")),
                                     "Language/English",
                                     "Color Theme/Pink",
                                     "Color Theme/Black",
                                     "Color Theme/Red",
                                     "Color Theme/Blue",
                                     "Color Theme/Green",
                                     "-",
                                     "About Tarvel Plugin"};
    EXPECT_EQ(names, expected);

    // Running the actions in menu order makes the log line up with the items: the Spanish entry
    // logs language 0, English language 1, and Pink to Green log themes 0 to 4.
    for (auto& item : items) {
        EXPECT_TRUE(item.isEnabled);
        EXPECT_FALSE(item.isTicked);
        item.action();
    }
    const std::vector<juce::String> ran{"help window", "manual",  "language 0", "language 1", "theme 0",
                                        "theme 1",     "theme 2", "theme 3",    "theme 4",    "about"};
    EXPECT_EQ(calls.log, ran);
}

TEST_F(HelpMenu, TextsComeFromTheLanguageAndActionsStopWithTheOwner)
{
    Tarvel::Look::selectLanguage(Tarvel::Look::spanish);
    juce::PopupMenu menu;
    auto gone = std::make_unique<juce::Component>();
    Tarvel::Look::buildHelpMenu(menu, nullptr, *gone, calls.actions());
    std::vector<juce::PopupMenu::Item> items;
    juce::StringArray names;
    collect(menu, "", items, names);
    // Positions in names count the separator too: 0 is the help window, 4 the first theme after
    // two plain items and two languages, and 10 the last entry, after the separator at 9.
    EXPECT_EQ(names[0], "Ventada de ayuda");
    EXPECT_EQ(names[4], "Apariencia/Rosa");
    EXPECT_EQ(names[10], "Acerca de Tarvel Plugin");

    // calls is still alive here, so an action that ran would show in the log. The items were
    // collected beforehand and stay callable without their owner.
    gone.reset();
    for (auto& item : items)
        item.action();
    EXPECT_TRUE(calls.log.empty()) << "a menu outliving its editor runs nothing";
}

} // namespace LookTest
