// The notes after a message on a person's console: each found from the
// failure and what the disk shows, said in English or in Japanese on a
// terminal (and under Wine in a window of its own), and never from a pipe,
// whose bytes and status stay what the message alone gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/utf8.h"
#include "config/config_syntax.h"
#include "notes/find_notes.h"
#include "notes/near_name.h"
#include "pack/pack.h"
#include "platform/person.h"
#include "support/layout_image.h"
#include "support/memory_disk.h"
#include "support/terminal.h"
#include "support/tool_paths.h"
#include "tool/console.h"
#include "tool/note_words.h"

// A note as a failed check shows it.
void PrintTo(const note& n, std::ostream* out) {
  *out << facts_of(n.kind).name << testing::PrintToString(n.arguments);
}

namespace {

// What a person mistypes is near, what merely looks alike is not; the page
// asks the same rule of the module (tests/web/nearly.test.mjs).
TEST(NearName, WhatAPersonMistypesIsNear) {
  // The cases below answer with a place in this list, counted from 0, so a name added anywhere but
  // at the end shifts the expected numbers. The last name is not UTF-8 and must not be offered.
  const std::vector<std::string> names = {"maze.tape",   "QUENTARO.CFG", "core.bin",
                                          "ab.tape",     "テープ1.tape", "Émile.tape",
                                          "ＡＢＣ.tape", "\xFF\xFE.tape"};
  // The number is the expected index in `names`, or -1 for none. The allowance grows with the
  // length of the name: "maze22.tape" is two letters off "maze.tape" and still gets 0, while
  // "xy.tape", two letters off "ab.tape", gets -1. An exact match also gives -1, since there is
  // nothing to suggest.
  const std::vector<std::pair<std::string, int>> cases = {
      {"maze2.tape", 0},      // a letter added
      {"Maze.TAPE", 0},       // its case
      {"mzae.tape", 0},       // two swapped
      {"maze22.tape", 0},     // two letters off a long name
      {"ax.tape", 3},         // one off a short name
      {"xy.tape", -1},        // two off a short one
      {"maze.tape", -1},      // the name itself
      {"テープ2.tape", 4},    // one letter of three bytes
      {"émile.TAPE", 5},      // the case of a letter beyond ASCII
      {"ａｂｃ.tape", 6},     // full-width letters
      {"\xFF\xFF.tape", -1},  // not UTF-8: its bytes went wrong, not a letter
      {"q.tape", -1},
  };
  for (const auto& [asked, near] : cases) EXPECT_EQ(nearest_name(asked, names), near) << asked;
}

// The return value is the number of bytes the first character takes, with its code point left in
// `c`; 0 says that no character starts there.
TEST(Utf8, CharactersAsEveryPartReadsThem) {
  char32_t c = 0;
  // The payload bits of E3 83 96 are 3, 03 and 16 in hex: 0x3000 + 0xC0 + 0x16 = 0x30D6, which is
  // ブ.
  EXPECT_EQ(utf8_character("\xE3\x83\x96", c), 3u);
  EXPECT_EQ(c, U'ブ');
  EXPECT_EQ(utf8_character("\xF0\x9F\x98\x80", c), 4u);
  EXPECT_EQ(c, U'\U0001F600');
  // Cut short, '/' overlong in two bytes, the surrogate U+D800, a value past U+10FFFF and a
  // continuation byte alone: each has to be refused rather than read as some nearby character.
  for (const char* none :
       {"\xE3\x83", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", ""}) {
    EXPECT_EQ(utf8_character(none, c), 0u) << testing::PrintToString(std::string(none));
  }
  EXPECT_TRUE(is_utf8("Café ブロック"));
  // One lead byte without its continuation at the very end is enough to make the whole text not
  // UTF-8.
  EXPECT_FALSE(is_utf8("ブロック\xE3"));
}

TEST(NoteLanguage, JapaneseWhereTheLocaleIsJapaneseInUtf8) {
  // The encoding may be left out or written with or without its hyphen, letter case does not
  // count, and a modifier after '@' does not matter.
  for (const char* name :
       {"ja", "ja_JP", "ja_JP.UTF-8", "ja_JP.utf8", "JA_jp.Utf-8@mod", "ja.UTF-8"}) {
    EXPECT_TRUE(japanese_locale(name)) << name;
  }
  // "jav_ID" begins with "ja" but is another language, so the language part has to match as a
  // whole. A Japanese locale with an encoding other than UTF-8 is refused too, as the Japanese
  // notes are UTF-8 text.
  for (const char* name : {"", "C", "C.UTF-8", "POSIX", "en_US.UTF-8", "ja_JP.eucJP", "ja_JP.SJIS",
                           "jav_ID", "j", "ja_JP.UTF-16"}) {
    EXPECT_FALSE(japanese_locale(name)) << name;
  }
}

// The note says that no key has the usual name and tells the person to write the other one. Both
// halves are checked here: `key` must be found in the key table, and `name` must not be.
TEST(UsualKeyNames, EachNamesAKeyOfTheTable) {
  for (const usual_key_name& usual : usual_key_names) {
    EXPECT_NE(find_key(usual.key), nullptr) << usual.name;
    EXPECT_EQ(find_key(usual.name), nullptr) << usual.name;
  }
}

// What find_notes finds after a pack of `config` on a disk of these files.
struct found_case {
  const char* name;
  // Added to the inputs that every case shares; a path already among those keeps its shared
  // contents, because a map's insert does not overwrite.
  std::map<std::string, std::string> files;
  // Written at the place's `config_path`. An empty text writes nothing, which is how a case asks
  // for a missing configuration.
  std::string config;
  note_place place;
  // Compared as a whole, so the order of the notes counts, and an empty list demands that nothing
  // is said.
  std::vector<note> notes;
};

const std::string head = "CORE: core.bin\nIPLROM: ipl.rom\nTITLE: T\n";
// The names in the exact order and spacing in which the key list is given as a note's argument.
// The expected texts of the packer runs below are built from it too, so a change to the key table
// has to be made here as well.
const std::string all_keys =
    "KANA GRAPH = EISU ; : CR Y Z @ ( ) Q R S T U V W X I J K L M N O P A B C D E F G H 1 2 3 4 "
    "5 6 7 8 * + - SPACE 0 9 , . INS DEL ? / BREAK CTRL SHIFT F1 F2 F3 F4 F5";

TEST(FindNotes, FromTheFailureAndWhatTheDiskShows) {
  // A folder exists here only through the files in it: "tapes" is one because of "tapes/a.tape".
  // "empty.tape" is there but holds no bytes, which has to be told apart from a file that is not
  // there.
  const std::map<std::string, std::string> inputs = {
      {"core.bin", "CORE"},       {"ipl.rom", "ROM"},     {"t.tape", "TAPE"},
      {"empty.tape", ""},         {"tapes/a.tape", "A"},  {"games/QUENTARO.CFG", ""},
      {"games/t2.tape", "TAPE2"}, {"Blocks.tape", "BLK"},
  };
  // The configuration's path, the folder and whether the file was dropped onto the tool. With
  // `games` the configuration lies in a subfolder, yet "t2.tape" is not found, although
  // "games/t2.tape" exists: that is what the beside-the-configuration notes explain. `dropped`
  // differs from `games` only in its flag, which selects the other kind of note.
  const note_place here{"QUENTARO.CFG", "/work", false};
  const note_place games{"games/QUENTARO.CFG", "/work/games", false};
  const note_place dropped{"games/QUENTARO.CFG", "/work/games", true};
  using k = note_kind;
  // Cases without notes mark the limits: a lone quote encloses nothing, a backslash path is
  // mentioned only if the path with slashes exists, and FF FD is no byte order mark. The UTF-16
  // texts hold zero bytes and so need their length of 6. The first is written as two literals
  // because 'C' is a hex digit and would otherwise join the escape before it. In NamesCut, 21
  // bytes cut at 16 leave five characters of three bytes and the lone lead byte E3.
  const std::vector<found_case> cases = {
      {"Done", {}, head + "TAPEIMG: t.tape\n", here, {}},
      {"EmptyFile", {}, head + "TAPEIMG: empty.tape\n", here, {{k::empty_file, {"empty.tape"}}}},
      {"Folder", {}, head + "TAPEIMG: tapes\n", here, {{k::folder_named, {"tapes"}}}},
      {"FolderOnTheWay", {}, head + "TAPEIMG: t.tape/x\n", here, {}},
      {"InQuotes",
       {},
       head + "TAPEIMG: \"t.tape\"\n",
       here,
       {{k::in_quotes, {"\"t.tape\"", "t.tape"}}}},
      {"QuoteAlone", {}, head + "TAPEIMG: \"\n", here, {}},
      {"Backslashes",
       {},
       head + "TAPEIMG: tapes\\a.tape\n",
       here,
       {{k::backslashes, {"tapes\\a.tape", "tapes/a.tape"}}}},
      {"BackslashesToNothing", {}, head + "TAPEIMG: tapes\\b.tape\n", here, {}},
      {"NearInItsFolder",
       {},
       head + "TAPEIMG: tapes/b.tape\n",
       here,
       {{k::near_name, {"tapes/b.tape", "tapes/a.tape"}}}},
      {"Case",
       {},
       head + "TAPEIMG: blocks.tape\n",
       here,
       {{k::near_name, {"blocks.tape", "Blocks.tape"}}}},
      {"NothingNear", {}, head + "TAPEIMG: other.tape\n", here, {}},
      {"NoSuchFolder", {}, head + "TAPEIMG: tape/a.tape\n", here, {}},
      {"TheDefaultCore", {}, "IPLROM: ipl.rom\nTITLE: T\nTAPEIMG: t.tape\n", here, {}},
      {"BesideTheConfiguration",
       {},
       head + "TAPEIMG: t2.tape\n",
       games,
       {{k::beside_config, {"t2.tape", "games/"}}}},
      {"BesideTheConfigurationDropped",
       {},
       head + "TAPEIMG: t2.tape\n",
       dropped,
       {{k::beside_config_drop, {"t2.tape", "games/"}}}},
      {"NotBesideItEither", {}, head + "TAPEIMG: other.tape\n", games, {}},
      {"Utf16",
       {},
       std::string("\xFF\xFE"
                   "C\0O\0",
                   6),
       here,
       {{k::config_utf16, {"QUENTARO.CFG"}}}},
      {"Utf16BigEndian",
       {},
       std::string("\xFE\xFF\0C\0O", 6),
       here,
       {{k::config_utf16, {"QUENTARO.CFG"}}}},
      {"IllegalIdentifier", {}, "\xFF\xFD\n", here, {}},
      {"UsualKeyName",
       {},
       head + "TAPEIMG: t.tape\nSTART: Return\n",
       here,
       {{k::usual_key_name, {"START", "Return", "CR"}}}},
      {"NearKeyName",
       {},
       head + "TAPEIMG: t.tape\nA: SAPCE\n",
       here,
       {{k::near_key_name, {"A", "SAPCE", "SPACE"}}}},
      {"NoKeyNear", {}, head + "TAPEIMG: t.tape\nL: F6\n", here, {{k::key_names, {"L", all_keys}}}},
      {"NoKey", {}, head + "TAPEIMG: t.tape\nR:\n", here, {{k::key_names, {"R", all_keys}}}},
      {"NoTitleName", {}, head + "TAPEIMG: t.tape\nTITLE:\n", here, {}},
      {"NoConfiguration",
       {},
       "",
       {"nothing.cfg", "/work", false},
       {{k::no_config, {"nothing.cfg", "/work"}}}},
      {"NoConfigurationDropped",
       {},
       "",
       {"nothing.cfg", "C:\\work", true},
       {{k::no_config_drop, {"nothing.cfg", "C:\\work"}}}},
      {"NoConfigurationButOneNear",
       {{"quentaro.cfg", "x"}},
       "",
       {"QUENTARO.CFG", "", false},
       {{k::near_name, {"QUENTARO.CFG", "quentaro.cfg"}}}},
      {"NamesCut",
       {},
       "TITLE: Sixteen bytes, no more\nTAPEIMG: t.tape\nTITLE: ブロックくずし\n" + head,
       here,
       {{k::name_cut, {"1", "1", "22", "16", "\"Sixteen bytes, n\""}},
        {k::name_cut_splits, {"3", "2", "21", "16", "\"ブロックく\\xE3\""}}}},
  };
  for (const found_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new disk for each case, so that no configuration or extra file is carried into the next
    // one.
    memory_disk files;
    files.files = inputs;
    files.files.insert(c.files.begin(), c.files.end());
    // Assigned rather than inserted, because "games/QUENTARO.CFG" is already among the inputs and
    // must be replaced by the case's text.
    if (!c.config.empty()) files.files[c.place.config_path] = c.config;
    run_context context;
    // Has to run before find_notes, which takes both the failure and the context that this call
    // was given. Notes are looked for after a success as well: a name that is cut does not stop a
    // pack.
    const failure f = read_and_check(c.place.config_path.c_str(), files, context);
    EXPECT_EQ(find_notes(f, context, c.place, files), c.notes);
  }
}

// Every kind of note in both catalogues; here the arguments' places.
TEST(NoteWords, EachLanguageSaysTheNoteWithItsArguments) {
  // The arguments are the line, the title's number, the name's length, the bytes kept and the kept
  // text already in its quotes. They are texts, numbers included, so a sentence only has to put
  // them in place.
  const note cut{note_kind::name_cut, {"3", "1", "24", "16", "\"Blocks and Brick\""}};
  EXPECT_EQ(note_line(cut, note_language::english),
            "Note: Line 3: the name of title 1 is 24 bytes, and an image keeps only its first 16: "
            "\"Blocks and Brick\".\n");
  EXPECT_EQ(note_line(cut, note_language::japanese),
            "注: 3行目: タイトル1の名前は24バイトあり、イメージには最初の16バイトだけが残ります: "
            "\"Blocks and Brick\"\n");
  // This sentence takes its arguments out of order and one of them twice: RETURN, CR, then START
  // with CR again. A catalogue entry therefore has to pick them by position, not use them up one
  // after the other.
  const note key{note_kind::usual_key_name, {"START", "RETURN", "CR"}};
  EXPECT_EQ(
      note_line(key, note_language::japanese),
      "注: 「RETURN」というキーはありません。その名前でよく呼ばれるキーは、このコンピューターで"
      "は「CR」です。「START: CR」と書いてください。\n");
}

// The notes a test's run gives, and how often it was asked for them.
class counted_notes : public run_notes {
 public:
  // Gives the same note whatever the failure, so the test depends only on whether end_run asks and
  // where it prints the answer.
  std::vector<note> find(const failure&) override {
    ++asked;
    return {{note_kind::folder_named, {"tapes"}}};
  }
  // Tells notes that were never looked for from notes that were found and then not printed; the
  // output alone would look the same.
  int asked = 0;
};

// The rewind is needed since writing leaves the stream at its end, and it also allows the change
// from writing to reading. `c` stays an int so that a byte FF is not mistaken for EOF.
std::string contents(std::FILE* stream) {
  std::rewind(stream);
  std::string bytes;
  for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) bytes += static_cast<char>(c);
  return bytes;
}

// Not asked for on a file; alone, said after the message and before the
// prompt, on standard error; the status stays.
TEST(ToolEnd, NotesAreFoundOnlyForAPerson) {
  // The 4 is the line that the message begins with.
  const failure refused{failure_kind::cannot_find, 4, "tapes"};
  for (const bool alone : {false, true}) {
    SCOPED_TRACE(alone);
    // Left empty, so waiting for Enter meets the end of the file at once and the test cannot hang.
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    message_room room;
    counted_notes notes;
    // The same -1 is expected in both passes: the note and the prompt must not change what the run
    // returns.
    EXPECT_EQ(end_run(room, refused, "", alone, {in, out, err}, &notes), -1);
    EXPECT_EQ(notes.asked, alone ? 1 : 0);
    // end_run speaks the language of whoever runs the tests, so the expected text is chosen by the
    // same question.
    const std::string note_text =
        user_reads_japanese() ? "注: 「tapes」はフォルダーで、ファイルではありません。その中の"
                                "ファイルを指定してください。\n"
                              : "Note: 'tapes' is a folder, not a file: name a file in it.\n";
    EXPECT_EQ(contents(err), "4: Cannot find 'tapes'\n" + (alone ? note_text : ""));
    EXPECT_EQ(contents(out), alone ? enter_prompt : "");
    for (std::FILE* stream : {in, out, err}) std::fclose(stream);
  }
}

// A run of the packer in a folder of its own: the files it holds, the
// arguments, and what it says, message and status, and each note.
struct noted_run {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;  // a name ending in '/' is a folder
  std::vector<std::string> args;
  std::string message;  // from a pipe, all of standard error
  // This text and the Japanese one may hold "{folder}", which the test replaces with the run's own
  // folder before comparing.
  std::string english;
  std::string japanese;
  std::string packed = {};  // for a run that packs: the name its image holds
};

// Without it GoogleTest would describe a parameter by the raw bytes of the struct.
void PrintTo(const noted_run& run, std::ostream* out) { *out << run.name; }

const std::string core_and_rom = "CORE: core.bin\nIPLROM: ipl.rom\n";
const std::string base = core_and_rom + "TITLE: Blocks\n";

// The byte order mark FF FE, then each character with a zero high byte. That is right for ASCII
// only, where the code unit's value is the byte itself.
std::string utf16le(const std::string& ascii) {
  std::string text = "\xFF\xFE";
  // The braces build a string of two characters; appending "\0" as a literal would add nothing.
  for (const char c : ascii) text += std::string{c, '\0'};
  return text;
}

std::vector<noted_run> noted_runs() {
  // A placeholder, because this list is made when the tests are registered, before any run has its
  // folder.
  const std::string folder = "{folder}";  // the run's, as the tool says it
  // The files named here add to those that SetUp writes in each folder: "maths.tape" is there with
  // 0 bytes, and "blocks.tape" is what "blocks.tap" is near to. A run with an empty message is one
  // that packs, and it gives the title's name last.
  std::vector<noted_run> runs = {
      {"EmptyFile",
       {{"QUENTARO.CFG", base + "TAPEIMG: maths.tape\n"}},
       {},
       "4: Cannot find 'maths.tape'\n",
       "Note: 'maths.tape' is a file of 0 bytes, and an empty file cannot go into the image: name "
       "the right file, or copy it again.\n",
       "注: 「maths.tape」は0バイトのファイルです。空のファイルはイメージに入れられません。正しい"
       "ファイルを指定するか、もう一度コピーしてください。\n"},
      {"Folder",
       {{"QUENTARO.CFG", base + "TAPEIMG: tapes\n"}, {"tapes/", ""}},
       {},
       "4: Cannot find 'tapes'\n",
       "Note: 'tapes' is a folder, not a file: name a file in it.\n",
       "注: "
       "「tapes」はフォルダーで、ファイルではありません。その中のファイルを指定してください。\n"},
      {"NearName",
       {{"QUENTARO.CFG", base + "TAPEIMG: blocks.tap\n"}},
       {},
       "4: Cannot find 'blocks.tap'\n",
       "Note: There is no 'blocks.tap', but there is 'blocks.tape': did you mean it?\n",
       "注: 「blocks.tap」はありませんが、「blocks.tape」があります。こちらのことですか？\n"},
      {"InQuotes",
       {{"QUENTARO.CFG", "CORE: core.bin\nIPLROM: \"ipl.rom\"\n"}},
       {},
       "2: Cannot find '\"ipl.rom\"'\n",
       "Note: The path \"ipl.rom\" has quotes around it, as Explorer's \"Copy as path\" gives it, "
       "and they count as part of the name: write it without them, as ipl.rom.\n",
       "注: パス\"ipl.rom\"は、エクスプローラーの「パスのコピー」で付く引用符で囲まれていて、"
       "引用符も名前の一部として扱われます。ipl.romのように引用符を付けずに書いてください。\n"},
      {"Utf16",
       {{"QUENTARO.CFG", utf16le(base + "TAPEIMG: blocks.tape\n")}},
       {},
       "1: Illegal identifier\n",
       "Note: 'QUENTARO.CFG' is saved as UTF-16 (PowerShell 5's \">\", Notepad's \"Unicode\"), "
       "which quentaro-pack does not read: save it as UTF-8.\n",
       "注: 「QUENTARO.CFG」はUTF-16（PowerShell "
       "5の「>」、メモ帳の「Unicode」）で保存されています。"
       "quentaro-packはこの形式を読めません。UTF-8で保存し直してください。\n"},
      {"UsualKeyName",
       {{"QUENTARO.CFG", base + "TAPEIMG: blocks.tape\nSTART: RETURN\n"}},
       {},
       "5: Unknown key identifier: 'RETURN'\n",
       "Note: No key is called RETURN: the key that name usually means is called CR here. Write "
       "START: CR.\n",
       "注: 「RETURN」というキーはありません。その名前でよく呼ばれるキーは、このコンピューターでは"
       "「CR」です。「START: CR」と書いてください。\n"},
      {"NearKeyName",
       {{"QUENTARO.CFG", base + "TAPEIMG: blocks.tape\nA: SPACR\n"}},
       {},
       "5: Unknown key identifier: 'SPACR'\n",
       "Note: No key is called SPACR, but there is SPACE: did you mean it? Write A: SPACE.\n",
       "注: 「SPACR」というキーはありませんが、「SPACE」があります。こちらのことですか？"
       "「A: SPACE」と書いてください。\n"},
      {"ButtonWithoutKey",
       {{"QUENTARO.CFG", base + "TAPEIMG: blocks.tape\nB:\n"}},
       {},
       "5: Parameter missing\n",
       "Note: B takes one of the computer's key names, in any letter case (the README and "
       "quentaro-pack(1) list them by keyboard row): " +
           all_keys + "\n",
       "注: Bボタンには、次のキー名のどれかを書きます（大文字と小文字は区別しません。READMEと"
       "quentaro-pack(1)にはキーボードの行ごとの表があります）: " +
           all_keys + "\n"},
      {"NoConfiguration",
       {},
       {},
       "Config file 'QUENTARO.CFG' was not found\n",
       testing_windows_tools()
           ? "Note: quentaro-pack looked for 'QUENTARO.CFG' in the folder " + folder +
                 ": put the configuration there, or drop it onto quentaro-pack.exe, which packs it "
                 "in its own folder.\n"
           : "Note: quentaro-pack looked for 'QUENTARO.CFG' in the folder " + folder +
                 ": run it in the folder that holds the configuration, or give the configuration's "
                 "path (quentaro-pack PATH).\n",
       testing_windows_tools() ? "注: quentaro-packは「" + folder +
                                     "」で「QUENTARO.CFG」を探しました。そこに設定ファイル"
                                     "を置くか、設定ファイルをquentaro-pack."
                                     "exeにドロップしてください（設定ファイルのフォル"
                                     "ダーでパックします）。\n"
                               : "注: quentaro-packは「" + folder +
                                     "」で「QUENTARO.CFG」を探しました。設定ファイルのある"
                                     "フォルダーで実行するか、設定ファイルのパスを指定してください"
                                     "（quentaro-pack PATH）。\n"},
      {"NameCut",
       {{"QUENTARO.CFG", core_and_rom + "TITLE: Blocks and Bricks Deluxe\nTAPEIMG: blocks.tape\n"}},
       {},
       "",
       "Note: Line 3: the name of title 1 is 24 bytes, and an image keeps only its first 16: "
       "\"Blocks and Brick\".\n",
       "注: 3行目: タイトル1の名前は24バイトあり、イメージには最初の16バイトだけが残ります: "
       "\"Blocks and Brick\"\n",
       "Blocks and Bricks Deluxe"},
      {"NameCutInsideACharacter",
       {{"QUENTARO.CFG", core_and_rom + "TITLE: ブロックくずし\nTAPEIMG: blocks.tape\n"}},
       {},
       "",
       "Note: Line 3: the name of title 1 is 21 bytes, and an image keeps only its first 16, which "
       "cuts its last character in two: \"ブロックく\\xE3\".\n",
       "注: 3行目: タイトル1の名前は21バイトあり、イメージには最初の16バイトだけが残るため、最後の"
       "文字が途中で切れます: \"ブロックく\\xE3\"\n",
       "ブロックくずし"},
  };
  // Where '\\' is no separator.
  if (!testing_windows_tools()) {
    // With the Windows tools this path would lead to the file that SetUp puts in "tapes/", and
    // there would be no failure to explain.
    runs.push_back(
        {"Backslashes",
         {{"QUENTARO.CFG", base + "TAPEIMG: tapes\\inside.tape\n"}, {"tapes/", ""}},
         {},
         "4: Cannot find 'tapes\\inside.tape'\n",
         "Note: 'tapes\\inside.tape' has a backslash, which on this system is part of a name, not "
         "a "
         "separator between folders as on Windows: write it tapes/inside.tape.\n",
         "注: "
         "「tapes\\inside.tape」には\\（バックスラッシュ）がありますが、このシステムでは\\は名前の"
         "一部で、Windowsのようなフォルダーの区切りではありません。「tapes/"
         "inside.tape」と書いてください。\n"});
  }
  return runs;
}

// `{folder}` in a text as the folder of the run, as the tool says it.
std::string with_folder(std::string text, const std::string& folder) {
  for (std::size_t at = text.find("{folder}"); at != std::string::npos;
       at = text.find("{folder}")) {
    // 8 is the length of "{folder}".
    text.replace(at, 8, folder);
  }
  return text;
}

// The languages a run can be asked in here, with the environment that asks:
// on this system either, by LC_ALL; under Wine the suite's own, whose locale
// sets the code page too (Japanese where that is 932), left as it is.
struct asked_language {
  // Picks which of a run's two texts is expected; it does not set the language, which
  // `environment` does.
  bool japanese;
  std::vector<std::string> environment;
};

std::vector<asked_language> languages() {
  // One entry with nothing added to the environment: the language is read from the code page the
  // suite already runs under.
  if (testing_windows_tools()) return {{tested_code_page() == 932, {}}};
  return {{false, {"LC_ALL=C.UTF-8"}}, {true, {"LC_ALL=ja_JP.UTF-8"}}};
}

class PackNotes : public testing::TestWithParam<noted_run> {
 protected:
  // The shared files come first, so a case may replace one by naming it again. A folder is created
  // before its "inside.tape" is written, and since its name already ends in '/', the two join into
  // a path as they are.
  void SetUp() override {
    ws.write("core.bin", core);
    ws.write("ipl.rom", ipl_rom);
    ws.write("blocks.tape", tape);
    ws.write("maths.tape", "");
    for (const auto& [name, bytes] : GetParam().files) {
      if (name.back() == '/') {
        std::filesystem::create_directory(ws.path(name));
        ws.write(name + "inside.tape", tape);
      } else {
        ws.write(name, bytes);
      }
    }
  }

  workspace ws;
  // A different second argument for each, to keep the three parts apart in the packed image. The
  // Windows success line below spells out that image's length, 1,164 bytes, so it has to change
  // along with these sizes.
  const std::string core = pattern(300, 1);
  const std::string ipl_rom = pattern(100, 2);
  const std::string tape = pattern(700, 3);
};

// From a pipe, today's bytes: the message alone, or nothing; in a terminal
// the message and then its note, in the language asked for.
TEST_P(PackNotes, SaidOnATerminalAndNeverFromAPipe) {
  const noted_run& c = GetParam();
  const bool windows = testing_windows_tools();
  // A refused run returns -1, which shows as 255 in the eight bits of a process's status.
  const int status = c.message.empty() ? 0 : 255;
  const std::string folder = windows ? windows_path(ws.dir()) : ws.dir();
  // Taken before the first run and compared after the last, to show that no run leaves anything
  // behind or changes its inputs.
  const std::vector<std::string> before = ws.snapshot();
  for (const asked_language& language : languages()) {
    SCOPED_TRACE(language.japanese ? "Japanese" : "English");
    // The pipe run gets the same language as the terminal run, so its unchanged English message
    // shows that the locale has no effect there.
    run_options piped;
    piped.environment = language.environment;
    const run_result from_pipe = pack_in(ws, c.args, piped);
    EXPECT_EQ(from_pipe.err, c.message);
    EXPECT_EQ(from_pipe.out, "");
    EXPECT_EQ(from_pipe.status, status);

    // Removes the image of the pipe run, so that the one checked below can only come from the
    // terminal run. After a refused run there is none, and remove then just returns false.
    std::filesystem::remove(ws.path("QUENTARO.GBA"));
    const run_result shown_run = in_terminal(ws.dir(), pack_program, c.args, language.environment);
    // Alone in a window of its own, a pack says what it did, and a window asks for Enter.
    const std::string done = windows && status == 0
                                 ? "Packed QUENTARO.GBA from 'QUENTARO.CFG': 1 title, 1,164 bytes\n"
                                 : "";
    const std::string note = with_folder(language.japanese ? c.japanese : c.english, folder);
    // A terminal shows both output streams as one text, so this also checks their order: the
    // message or the success line, the note, and on Windows the prompt last.
    EXPECT_EQ(shown_run.out, c.message + done + note + (windows ? enter_prompt + "\n" : ""));
    EXPECT_EQ(shown_run.status, status);
    if (status == 0) {
      // A plain == inside EXPECT_TRUE, as EXPECT_EQ would print both binary images when they
      // differ.
      EXPECT_TRUE(ws.read("QUENTARO.GBA") == layout_image(core, ipl_rom, {{c.packed, {tape}, {}}}));
      // Removed again so that the next language starts from the same folder and the final snapshot
      // matches the first.
      std::filesystem::remove(ws.path("QUENTARO.GBA"));
    }
  }
  EXPECT_EQ(ws.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Notes, PackNotes, testing::ValuesIn(noted_runs()),
                         [](const testing::TestParamInfo<noted_run>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
