// The preset manager on real JUCE controls (no window): loading, saving, the
// clipboard text, the menu and its list, previous/next and the randomiser.
#include "PresetTestSupport.h"

#include "presets/DefaultPreset.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFolders.h"
#include "presets/PresetManager.h"

#include "PlatformFolders.h"
#include "look/TextTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

using namespace PresetTests;

namespace {

// Each test gets a fresh fixture, with temporary user folders, real controls, a recorder in front
// of them, and fakes for the log, the file browser and the clipboard. A test sets up state through
// face directly, which the recorder doesn't see, then acts through manager() and checks the
// recorder, the controls and sessionIndex.
class PresetManagerTest : public ::testing::Test {
protected:
    PresetManagerTest()
    {
        // The callbacks capture the fixture and write to its members, so a test reads log, opened
        // and clipboard afterwards instead of touching the real desktop.
        services.debugLog = [this](const juce::String& line) { log.add(line); };
        services.openFolder = [this](const juce::File& f) { opened.push_back(f); };
        services.readClipboard = [this] { return clipboard; };
        services.writeClipboard = [this](const juce::String& text) { clipboard = text; };
        // The manager draws from this generator, so a test that reseeds it knows which numbers
        // will come next.
        services.random = &random;
    }

    // Creates the manager on first use, so a test can prepare files and controls beforehand. After
    // presetManager.reset() the next call builds a second manager on the same sessionIndex, as
    // when an editor is reopened.
    PresetManager& manager()
    {
        if (!presetManager) {
            presetManager = std::make_unique<PresetManager>(recorder, presetsFolder(), services);
            presetManager->setPresetIndexSource(&sessionIndex);
        }
        return *presetManager;
    }

    // The path is relative to the presets folder. Parent folders are created and an existing file
    // is replaced, so the result holds exactly the given text.
    juce::File writePreset(const juce::String& relative, const std::string& text)
    {
        const auto file = presetsFolder().getChildFile(relative);
        writeBytes(file, text);
        return file;
    }

    // Every item text of a menu level, "-" for a separator, "name/" for a submenu.
    static std::vector<juce::String> itemsOf(const juce::PopupMenu& menu)
    {
        // Reads one level only. To list a nested level, pass the result of subMenu().
        std::vector<juce::String> items;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();) {
            const auto& item = it.getItem();
            items.push_back(item.isSeparator ? juce::String("-")
                                             : item.text + (item.subMenu != nullptr ? "/" : ""));
        }
        return items;
    }

    // The returned menu is owned by its item, so use it before the parent menu is rebuilt. It is
    // null both when no item has the name and when the item has no sub-menu, so callers assert on
    // it first.
    static const juce::PopupMenu* subMenu(const juce::PopupMenu& menu, const juce::String& name)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == name)
                return it.getItem().subMenu.get();
        return nullptr;
    }

    // Runs the item's action directly, without showing the menu. It returns right after the
    // action, so the iterator isn't used again if the action changes the menu. FAIL leaves only
    // this helper; the calling test goes on.
    static void choose(const juce::PopupMenu& menu, const juce::String& text)
    {
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().text == text && it.getItem().action) {
                it.getItem().action();
                return;
            }
        FAIL() << "no item " << text;
    }

    // Declared first, so it is destroyed last, after the manager and the controls are gone.
    Tarvel::Platform::ScopedUserFolders folders;
    TestFace face;
    // Must come after face, because it keeps a reference to face.presetControls.
    RecordingControls recorder{face.presetControls};
    juce::StringArray log;
    std::vector<juce::File> opened;
    juce::String clipboard;
    juce::Random random{1234};
    PresetManager::Services services;
    // Stands for the index kept in the plugin's session. The manager gets its address, so tests
    // can both read the current entry and set it by hand; -1 means that no preset is selected.
    int sessionIndex = -1;
    // Declared last, so it is destroyed first, while the recorder and the index it was given still
    // exist.
    std::unique_ptr<PresetManager> presetManager;
};

// The order in which a loaded file reaches the controls. It differs from the order of lines in a
// saved file, where the Sync line follows the Mode line: here Sync Mode is set last. The trailing
// blank in "Reverb " belongs to the control's name.
const std::vector<juce::String> fileOrder{
    "Intensity", "Speed", "Volume", "Dwell", "Reverb ", "Tremolo Mode", "Reverb Mode", "Tremolo Bypass",
    "Reverb Bypass", "Global Mode", "FX Route", "Tails", "Dry", "Drive", "Gain", "Noise", "Channel Mode",
    "Phase", "Tap Tempo", "Sync Mode"};

} // namespace

TEST_F(PresetManagerTest, OneLineFileSetsItsKeyAndEverythingElseToZeroSyncModeLast)
{
    // Values that differ from zero beforehand show that the load resets controls the file doesn't
    // mention. They are set on the controls themselves, so the recorder holds only the 20 changes
    // of the load.
    face.slider("Speed").setValue(77);
    face.toggle("Tremolo Bypass").setToggleState(true, juce::dontSendNotification);
    face.combo("Drive").setSelectedId(3);
    const auto file = writePreset("User/one.tarvelpreset", "Slider Intensity: 40\n");

    manager().loadPresetFile(file.getFullPathName());

    EXPECT_EQ(recorder.changedNames(), fileOrder);
    for (const auto& change : recorder.changes)
        EXPECT_EQ(change.notification, juce::sendNotificationSync) << change.name;
    // The values are in key order. Tap Tempo is asked to take 0 but its slider starts at 20, so it
    // ends at 20.
    EXPECT_EQ(valuesOf(face.presetControls),
              (PresetValues{40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20}))
        << "combo boxes on their first item, Tap Tempo at its lowest";
    EXPECT_EQ(sessionIndex, -1);
    EXPECT_TRUE(recorder.names.empty()) << "loading alone names nothing";
}

TEST_F(PresetManagerTest, EmbeddedDefaultTextAppliesItsValuesToTheControls)
{
    const auto file = writePreset("Default.tarvelpreset", std::string(embeddedDefaultPresetText()));
    manager().loadPresetFile(file.getFullPathName());
    // Knobs carry their position, toggles 0 or 1, and combo boxes a zero-based item index. The
    // tenth value, 1, is thus the second Global Mode item, "Extended".
    EXPECT_EQ(valuesOf(face.presetControls),
              (PresetValues{80, 50, 50, 70, 50, 0, 0, 1, 1, 1, 0, 0, 0, 100, 0, 30, 0, 0, 0, 110}));
    EXPECT_EQ(face.combo("Global Mode").getText(), "Extended");
    EXPECT_EQ(face.combo("Drive").getText(), "Drive Off");
}

TEST_F(PresetManagerTest, FileLoadIgnoresUnreadablePathsAndKeepsValuesInRange)
{
    face.slider("Gain").setValue(42);
    // An empty path, a relative one, a folder and a file that doesn't exist. None of them may
    // reach the controls or reset them to zero.
    for (const juce::String& path : {juce::String(), juce::String("relative.tarvelpreset"),
                                    presetsFolder().getFullPathName(),
                                    presetsFolder().getChildFile("missing").getFullPathName()})
        manager().loadPresetFile(path);
    // This file can be read but has no key line, so it counts as no preset at all, unlike the
    // one-line file above, which zeroes the rest.
    writePreset("User/junk.tarvelpreset", "\x01\x02 nothing here\n");
    manager().loadPresetFile(presetsFolder().getChildFile("User/junk.tarvelpreset").getFullPathName());
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(face.slider("Gain").getValue(), 42);

    // Numbers that overflow become the largest finite value and end at the top of the slider's
    // range, so 1e999 gives 100. In the same way -inf ends at 0, and nan reads as 0.
    const auto wild = writePreset("User/wild.tarvelpreset",
                                  "Slider Gain: 1e999\nSlider Dry: -inf\nSlider Noise: nan\nTap Tempo: 99999\n"
                                  "Combo Analog: 7\nCombo Mode: -5\nToggle Reverb Mode: -3\nCombo Sync: 99999999999\n");
    manager().loadPresetFile(wild.getFullPathName());
    EXPECT_EQ(face.slider("Gain").getValue(), 100);
    EXPECT_EQ(face.slider("Dry").getValue(), 0);
    EXPECT_EQ(face.slider("Noise").getValue(), 0);
    EXPECT_EQ(face.slider("Tap Tempo").getValue(), 500);
    // Combo indices are limited to the items, so every box shows one.
    EXPECT_EQ(face.combo("Drive").getText(), "Drive 3") << "7 is past the last Drive item";
    EXPECT_EQ(face.combo("Global Mode").getText(), "Original") << "-5 is before the first";
    EXPECT_EQ(face.combo("Sync Mode").getText(), "DAW");
    EXPECT_TRUE(face.toggle("Reverb Mode").getToggleState()) << "any value but 0 is on";
}

TEST_F(PresetManagerTest, SaveWritesTheTwentyLinesAndReadsBackRoundedToSixDigits)
{
    manager().installFactoryPresets();
    face.slider("Dwell").setValue(36.323417891);
    face.slider("Tap Tempo").setValue(167.28312);
    // Item ids start at 1 and the file stores the index from 0, so id 4 is written as 3 and reads
    // back as "Drive 3".
    face.combo("Drive").setSelectedId(4);
    face.combo("Global Mode").setSelectedId(2);
    face.toggle("Reverb Bypass").setToggleState(true, juce::dontSendNotification);
    const auto file = presetsFolder().getChildFile("User/long.tarvelpreset");
    // The old content is 3001 bytes, longer than the new text, so a save that overwrote without
    // shortening the file would leave a tail of x characters.
    writeBytes(file, std::string(3000, 'x') + "\n");

    manager().savePresetFile(file);

    const auto text = fileBytes(file);
    // Combo boxes that were never set have no selection and are written as -1. The knobs are cut
    // to six significant digits, so 36.323417891 becomes 36.3234.
    EXPECT_EQ(text,
              "Slider Intensity: 0\nSlider Speed: 0\nSlider Volume: 0\nSlider Decay: 36.3234\nSlider Reverb: 0\n"
              "Toggle Tremolo Mode: 0\nToggle Reverb Mode: 0\nFootswitch Tremolo: 0\nFootswitch Reverb: 1\n"
              "Combo Mode: 1\nCombo Sync: -1\nCombo Parallel: -1\nCombo Tails: -1\nSlider Dry: 0\nCombo Analog: 3\n"
              "Slider Gain: 0\nSlider Noise: 0\nCombo Stereo: -1\nSlider Phase: 0\nTap Tempo: 167.283\n")
        << "truncated: no stale bytes after the new text";

    // Moves the knob away first, so the next check can pass only if the load really restored it.
    face.slider("Dwell").setValue(1);
    manager().loadPresetFile(file.getFullPathName());
    EXPECT_EQ(face.slider("Dwell").getValue(), 36.3234);
    EXPECT_EQ(face.slider("Tap Tempo").getValue(), 167.283);
    EXPECT_EQ(face.combo("Drive").getText(), "Drive 3");
}

TEST_F(PresetManagerTest, SavingInsideThePresetsFolderSelectsAndNamesTheEntry)
{
    manager().installFactoryPresets();
    manager().buildPresetMenu();
    manager().savePresetFile(presetsFolder().getChildFile("User/Mine.v2.tarvelpreset"));

    // The index must be checked before it is cast to size_t, as -1 would become a huge subscript.
    ASSERT_GE(sessionIndex, 0);
    const auto& entry = manager().presetList()[(size_t) sessionIndex];
    // Only the last extension is dropped, so the dot inside "Mine.v2" stays.
    EXPECT_EQ(entry.name, "Mine.v2");
    EXPECT_EQ(entry.path, presetsFolder().getChildFile("User/Mine.v2.tarvelpreset").getFullPathName());
    EXPECT_EQ(face.nameButton.getName(), "Mine.v2");

    const int before = sessionIndex;
    // This path is in the user folder but not in the presets folder. The file is written, yet
    // there is no list entry to select, so index and name stay on the previous preset.
    const auto outside = folders.userFolder().getChildFile("elsewhere.tarvelpreset");
    manager().savePresetFile(outside);
    EXPECT_TRUE(outside.existsAsFile());
    EXPECT_EQ(sessionIndex, before);
    EXPECT_EQ(face.nameButton.getName(), "Mine.v2");
}

TEST_F(PresetManagerTest, SaveThatCannotOpenLogsCancelAndRebuildsTheMenu)
{
    manager().installFactoryPresets();
    // Three ways to have no writable target: an empty path, a path that is a folder, and a chooser
    // that was never opened and so has no result. Each logs one "CANCEL".
    manager().savePresetFile(juce::File());
    manager().savePresetFile(presetsFolder().getChildFile("User"));
    const juce::FileChooser cancelled("Save Preset");
    manager().savePresetChosen(cancelled); // a dialog closed without a choice
    EXPECT_EQ(log, juce::StringArray({"CANCEL", "CANCEL", "CANCEL"}));
    // The test never calls buildPresetMenu(), so the filled list shows that the failed save built
    // it.
    EXPECT_EQ(manager().presetList().size(), factoryPresets.size());
    EXPECT_EQ(sessionIndex, -1);
}

TEST_F(PresetManagerTest, SaveAsDefaultWritesDefaultPresetIntoThePresetsFolder)
{
    manager().installFactoryPresets();
    face.slider("Volume").setValue(12.5);
    manager().saveDefaultPreset();
    const auto file = presetsFolder().getChildFile("Default.tarvelpreset");
    EXPECT_NE(fileBytes(file).find("Slider Volume: 12.5\n"), std::string::npos);
    EXPECT_EQ(face.nameButton.getName(), "Default");
    // Files are listed after the sub-folders, and this one is the only file at the top level, so
    // it is the last entry.
    EXPECT_EQ(manager().presetList().back().path, file.getFullPathName());
}

TEST_F(PresetManagerTest, ClipboardTextHasTheHeaderAndPasteUsesItsOwnOrderAndNotifications)
{
    face.slider("Intensity").setValue(61.5);
    face.combo("FX Route").setSelectedId(3);
    const auto text = manager().clipboardText();
    EXPECT_TRUE(text.startsWith("Tarvel plugin preset\n----Parameters----\nSlider Intensity: 61.5\n"));
    EXPECT_TRUE(text.endsWith("Tap Tempo: 20\n"));
    // Two header lines and 20 key lines make 22. The line end after the last one adds an empty
    // string, which gives 23.
    EXPECT_EQ(juce::StringArray::fromLines(text).size(), 23);

    // Marks the session state, so the checks at the end can show that pasting selects no entry and
    // renames nothing.
    sessionIndex = 4;
    face.nameButton.setName("kept");
    manager().applyClipboardText(text.replace("Slider Intensity: 61.5", "Slider Intensity: 33"));

    // Unlike fileOrder, a paste sets Speed before Intensity and puts Sync Mode right after Global
    // Mode.
    const std::vector<juce::String> expectedOrder{
        "Speed", "Intensity", "Volume", "Dwell", "Reverb ", "Tremolo Mode", "Reverb Mode", "Tremolo Bypass",
        "Reverb Bypass", "Global Mode", "Sync Mode", "FX Route", "Tails", "Dry", "Drive", "Gain", "Noise",
        "Channel Mode", "Phase", "Tap Tempo"};
    EXPECT_EQ(recorder.changedNames(), expectedOrder);
    for (const auto& change : recorder.changes) {
        // Knobs are told asynchronously, while toggles and combo boxes are told at once. JUCE
        // stores the slider's value immediately in both cases, so it can be read below without
        // running the message loop.
        const bool knob = presetKeys[presetKeyIndex(change.name.toStdString())].kind == ControlKind::knob;
        EXPECT_EQ(change.notification, knob ? juce::sendNotificationAsync : juce::sendNotificationSync)
            << change.name;
    }
    EXPECT_EQ(face.slider("Intensity").getValue(), 33);
    EXPECT_EQ(face.combo("FX Route").getSelectedItemIndex(), 2);
    EXPECT_EQ(sessionIndex, 4);
    EXPECT_EQ(face.nameButton.getName(), "kept");
}

TEST_F(PresetManagerTest, PasteOfSomethingElseChangesNothing)
{
    face.slider("Gain").setValue(42);
    // The last text is 1.5 million characters of well-formed key lines, and even that must leave
    // the controls alone.
    for (const juce::String& text : {juce::String(), juce::String("hello"),
                                    juce::String::repeatedString("Slider Gain: 1\n", 100000)}) {
        clipboard = text;
        manager().pastePresetFromClipboard();
    }
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_EQ(face.slider("Gain").getValue(), 42);
}

TEST_F(PresetManagerTest, MenuShowsSixActionsSeparatorAndTheFolderTree)
{
    // The language is not part of the fixture, so it is chosen here rather than taken from
    // whatever an earlier test left.
    Tarvel::Look::selectLanguage(Tarvel::Look::english);
    manager().installFactoryPresets();
    writePreset("Default.tarvelpreset", "Slider Gain: 3\n");
    manager().buildPresetMenu();

    const auto items = itemsOf(manager().presetMenu());
    // Eight fixed items, then Factory, User and Default. This has to be an ASSERT because the next
    // check takes the first eight items by iterator.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(std::vector<juce::String>(items.begin(), items.begin() + 8),
              (std::vector<juce::String>{"PRESETS:", "Open presets folder...", "Save as default", "Copy", "Paste", "Randomize",
                                         "Save as...", "-"}));
    EXPECT_EQ(items.back(), "Default") << "files after the sub-folders";
    const auto* factory = subMenu(manager().presetMenu(), "Factory");
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(itemsOf(*factory).size(), 3u);
    const auto* user = subMenu(manager().presetMenu(), "User");
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(itemsOf(*user).empty());
    // The 24 factory presets and the Default file. Folders, including the empty User, are menu
    // items but not list entries.
    EXPECT_EQ(manager().presetList().size(), 25u);

    choose(manager().presetMenu(), "Open presets folder...");
    EXPECT_EQ(opened, std::vector<juce::File>{presetsFolder()});

    // The texts are taken when the menu is built, so the switch needs a rebuild before it can be
    // checked.
    Tarvel::Look::selectLanguage(Tarvel::Look::spanish);
    manager().buildPresetMenu();
    const auto spanish = itemsOf(manager().presetMenu());
    EXPECT_EQ(std::vector<juce::String>(spanish.begin(), spanish.begin() + 7),
              (std::vector<juce::String>{"PRESETS:", "Abrir carpeta de presets...", "Guardar como predeterminado", "Copiar",
                                         "Pegar", "Aleatorizar", "Guardar como..."}));
    // Restores the language for later tests. The checks since the switch are EXPECTs, so this line
    // is reached even if they fail.
    Tarvel::Look::selectLanguage(Tarvel::Look::english);
}

TEST_F(PresetManagerTest, ChoosingAnItemLoadsNamesAndLogsItsIndex)
{
    manager().installFactoryPresets();
    manager().buildPresetMenu();
    const auto& list = manager().presetList();
    // Looks up the index by name, so the test doesn't depend on where the preset sits in the list.
    const auto found = std::find_if(list.begin(), list.end(), [](const auto& e) { return e.name == "Far away"; });
    ASSERT_NE(found, list.end());
    const int index = (int) (found - list.begin());

    const auto* factory = subMenu(manager().presetMenu(), "Factory");
    ASSERT_NE(factory, nullptr);
    const auto* reverb = subMenu(*factory, "Reverb");
    ASSERT_NE(reverb, nullptr);
    choose(*reverb, "Far away");

    EXPECT_EQ(sessionIndex, index);
    EXPECT_EQ(face.nameButton.getName(), "Far away");
    EXPECT_EQ(face.slider("Dwell").getValue(), 100);
    EXPECT_EQ(face.slider("Dry").getValue(), 50);
    EXPECT_EQ(face.combo("Sync Mode").getSelectedItemIndex(), 2);
    // Comparing the whole log also shows that installing and building the menu wrote nothing to
    // it.
    EXPECT_EQ(log, juce::StringArray({"File index: " + juce::String(index)}));
}

TEST_F(PresetManagerTest, PreviousAndNextWrapAroundTheList)
{
    manager().installFactoryPresets();
    manager().buildPresetMenu();
    const int last = (int) manager().presetList().size() - 1;
    // The rows below are written for 24 entries, 0 to 23.
    ASSERT_EQ(last, 23);

    struct Row {
        int from;
        bool next;
        int to;
    };
    // An index outside the list, either -1 or 40, acts as no selection: next goes to the first
    // entry and previous to the last. Inside the list the ends wrap, so 23 goes on to 0 and 0 goes
    // back to 23.
    constexpr Row rows[] = {
        {-1, true, 0}, {-1, false, 23}, {0, true, 1}, {0, false, 23}, {23, true, 0}, {23, false, 22},
        {5, true, 6},  {5, false, 4},   {40, true, 0}, {40, false, 23},
    };
    for (const auto& row : rows) {
        sessionIndex = row.from;
        if (row.next)
            manager().selectNextPreset();
        else
            manager().selectPreviousPreset();
        EXPECT_EQ(sessionIndex, row.to) << "from " << row.from << (row.next ? " next" : " previous");
        EXPECT_EQ(face.nameButton.getName(), manager().presetList()[(size_t) row.to].name);
    }
}

TEST_F(PresetManagerTest, PreviousAndNextOnAnEmptyListDoNothing)
{
    // Without installFactoryPresets() there is no presets folder, so the list stays empty and a
    // wrap-around has nothing to land on.
    manager().buildPresetMenu();
    EXPECT_TRUE(manager().presetList().empty());
    EXPECT_EQ(manager().presetMenu().getNumItems(), 0) << "no presets folder: no actions either";
    for (int from : {-1, 0, 3}) {
        sessionIndex = from;
        manager().selectNextPreset();
        manager().selectPreviousPreset();
        EXPECT_EQ(sessionIndex, from);
    }
    EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(PresetManagerTest, RandomizeDrawsInItsOrderAndLeavesFootswitchesSyncAndTapAlone)
{
    face.toggle("Tremolo Bypass").setToggleState(true, juce::dontSendNotification);
    face.combo("Sync Mode").setSelectedId(2);
    face.slider("Tap Tempo").setValue(133.5);
    sessionIndex = 7;

    const std::vector<juce::String> order{"Speed", "Intensity", "Volume", "Dwell", "Reverb ", "Tremolo Mode",
                                          "Reverb Mode", "Global Mode", "FX Route", "Tails", "Dry", "Drive",
                                          "Gain", "Noise", "Channel Mode", "Phase"};
    // Number of possible draws for each name in order: 101 gives 0 to 100, and 2 a toggle state.
    // The 0 marks Global Mode, which is set to 1 without a draw. Drive has four items but draws
    // from three.
    const int range[] = {101, 101, 101, 101, 101, 2, 2, 0, 3, 2, 101, 3, 101, 101, 3, 101};
    std::set<int> drives;
    for (int round = 0; round < 200; ++round) {
        const juce::int64 seed = 1000 + round;
        random.setSeed(seed);
        // The recorder keeps adding, so each round must start from an empty list.
        recorder.changes.clear();
        manager().randomizeControls();

        ASSERT_EQ(recorder.changedNames(), order);
        // A second generator with the same seed replays the draws. One extra, missing or swapped
        // draw in the manager would shift the values that follow.
        juce::Random expected(seed);
        for (size_t i = 0; i < order.size(); ++i) {
            const double value = range[i] == 0 ? 1 : expected.nextInt(range[i]);
            EXPECT_EQ(recorder.changes[i].value, value) << order[i] << " round " << round;
            EXPECT_EQ(recorder.changes[i].notification, juce::sendNotificationSync);
        }
        drives.insert(face.combo("Drive").getSelectedItemIndex());
        EXPECT_EQ(face.combo("Global Mode").getText(), "Extended");
    }
    // Collected over 200 rounds, so each of the three allowed items must have turned up at least
    // once.
    EXPECT_EQ(drives, (std::set<int>{0, 1, 2})) << "never \"Drive 3\"";
    EXPECT_TRUE(face.toggle("Tremolo Bypass").getToggleState());
    EXPECT_FALSE(face.toggle("Reverb Bypass").getToggleState());
    EXPECT_EQ(face.combo("Sync Mode").getSelectedItemIndex(), 1);
    EXPECT_EQ(face.slider("Tap Tempo").getValue(), 133.5);
    EXPECT_EQ(sessionIndex, 7);
    EXPECT_EQ(face.nameButton.getName(), "Random");
}

TEST_F(PresetManagerTest, CurrentIndexLivesInTheSessionStateAcrossManagers)
{
    manager().installFactoryPresets();
    manager().buildPresetMenu();
    manager().selectNextPreset();
    EXPECT_EQ(sessionIndex, 0);
    presetManager.reset(); // the editor closes; the session state stays

    // manager() builds a new object here. It holds no list yet, so the menu is built again before
    // stepping on from the remembered index.
    manager().buildPresetMenu();
    EXPECT_EQ(manager().currentPresetIndex(), 0);
    manager().selectNextPreset();
    EXPECT_EQ(sessionIndex, 1);
}

TEST_F(PresetManagerTest, MenuBuildsInBoundedTimeOnAHostileTree)
{
    manager().installFactoryPresets();
    const auto user = presetsFolder().getChildFile("User");
    // The link inside User points back to the presets folder, so a scan that followed it would
    // enter the same tree again and again.
    ASSERT_TRUE(presetsFolder().createSymbolicLink(user.getChildFile("up"), false));
    for (int i = 0; i < 2000; ++i)
        writeBytes(user.getChildFile("bulk" + juce::String(i)), "x");
    manager().buildPresetMenu();
    // Each bulk file counts once, although it has no preset extension. The link adds nothing,
    // neither itself nor the files behind it.
    EXPECT_EQ(manager().presetList().size(), 24u + 2000u);
}

TEST_F(PresetManagerTest, BothReadersSurviveFuzzedInputWithControlsInRange)
{
    // A fixed seed makes a failing round repeatable, and the round number is in each message.
    std::mt19937 fuzz(4242);
    const std::string seed = manager().clipboardText().toStdString();
    const auto file = presetsFolder().getChildFile("User/fuzz.tarvelpreset");
    for (int round = 0; round < 300; ++round) {
        std::string text = seed;
        for (int e = 0, edits = 1 + (int) (fuzz() % 30); e < edits; ++e) {
            // The position may equal the length, which is valid for an insertion at the end; the
            // overwrite below checks for it.
            const size_t at = fuzz() % (text.size() + 1);
            // The zero byte needs the count constructor, because a plain literal would be taken as
            // an empty string.
            static const std::string splices[] = {"1e999", "-", "nan", "\r", "\n", "Combo Analog: ",
                                                  std::string(1, '\0'), "99999999999"};
            if (fuzz() % 2)
                text.insert(at, splices[fuzz() % 8]);
            else if (at < text.size())
                text[at] = static_cast<char>(fuzz() % 256);
        }
        writeBytes(file, text);
        manager().loadPresetFile(file.getFullPathName());
        // The clipboard only ever holds text.
        std::string ascii = text;
        // Clears the top bit, so 0xC1 becomes 'A'. A result of zero turns into a blank, since a
        // zero byte would end the string early at c_str().
        for (auto& c : ascii)
            c = static_cast<char>(c & 0x7f ? c & 0x7f : ' ');
        manager().applyClipboardText(juce::String(ascii.c_str()));

        for (const auto& key : presetKeys) {
            const double value = face.presetControls.controlValue(key.control);
            ASSERT_TRUE(std::isfinite(value)) << key.control << " round " << round;
            if (key.kind == ControlKind::knob) {
                const bool tap = juce::String(key.control) == "Tap Tempo";
                ASSERT_GE(value, tap ? 20 : 0) << key.control << " round " << round;
                ASSERT_LE(value, tap ? 500 : 100) << key.control << " round " << round;
            }
            // Only the upper end is checked, because a box without a selection reads -1.
            if (key.kind == ControlKind::combo) {
                ASSERT_LT(value, face.combo(key.control).getNumItems()) << key.control << " round " << round;
            }
        }
    }
}
