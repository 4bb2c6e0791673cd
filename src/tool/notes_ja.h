// The notes in Japanese (see note_words.h): polite, a name in 「」, no space
// before a particle, and the page's terms (web/words_ja.js).
#pragma once

#include "tool/note_words.h"

// The Japanese counterpart of note_lead_en, put before each text by note_line, with its own space
// at the end.
inline constexpr char note_lead_ja[] = "注: ";

// The same kinds in the same order as notes_en, with the same arguments behind each number, since
// one note fills either text. The placeholders may come in another order, as the sentence needs:
// no_config names the folder {2} before the file {1}, and note_line still picks each by its
// number. A doubled backslash in the source is one in the printed line. Changing what an argument
// means for a kind means changing both catalogues, as the build checks only that each number is
// used.
inline constexpr note_words notes_ja[] = {
    {note_kind::empty_file,
     "「{1}」は0バイトのファイルです。空のファイルはイメージに入れられません。正しいファイルを"
     "指定するか、もう一度コピーしてください。"},
    {note_kind::folder_named,
     "「{1}」はフォルダーで、ファイルではありません。その中のファイルを指定してください。"},
    {note_kind::in_quotes,
     "パス{1}は、エクスプローラーの「パスのコピー」で付く引用符で囲まれていて、引用符も名前の"
     "一部として扱われます。{2}のように引用符を付けずに書いてください。"},
    {note_kind::backslashes,
     "「{1}」には\\（バックスラッシュ）がありますが、このシステムでは\\は名前の一部で、"
     "Windowsのようなフォルダーの区切りではありません。「{2}」と書いてください。"},
    {note_kind::beside_config,
     "「{1}」は設定ファイルと同じフォルダー「{2}」にありますが、設定ファイルに書いたパスは、"
     "ツールを実行したフォルダーを基準にします。「{2}」でquentaro-packを実行してください。"},
    {note_kind::beside_config_drop,
     "「{1}」は設定ファイルと同じフォルダー「{2}」にありますが、設定ファイルに書いたパスは、"
     "ツールを実行したフォルダーを基準にします。「{2}」でquentaro-packを実行するか、設定ファイル"
     "をquentaro-pack.exeにドロップしてください（設定ファイルのフォルダーでパックします）。"},
    {note_kind::near_name, "「{1}」はありませんが、「{2}」があります。こちらのことですか？"},
    {note_kind::no_config,
     "quentaro-packは「{2}」で「{1}」を探しました。設定ファイルのあるフォルダーで実行するか、"
     "設定ファイルのパスを指定してください（quentaro-pack PATH）。"},
    {note_kind::no_config_drop,
     "quentaro-packは「{2}」で「{1}」を探しました。そこに設定ファイルを置くか、設定ファイルを"
     "quentaro-pack.exeにドロップしてください（設定ファイルのフォルダーでパックします）。"},
    {note_kind::config_utf16,
     "「{1}」はUTF-16（PowerShell 5の「>」、メモ帳の「Unicode」）で保存されています。"
     "quentaro-packはこの形式を読めません。UTF-8で保存し直してください。"},
    {note_kind::usual_key_name,
     "「{2}」というキーはありません。その名前でよく呼ばれるキーは、このコンピューターでは"
     "「{3}」です。「{1}: {3}」と書いてください。"},
    {note_kind::near_key_name,
     "「{2}」というキーはありませんが、「{3}」があります。こちらのことですか？「{1}: {3}」と"
     "書いてください。"},
    {note_kind::key_names,
     "{1}ボタンには、次のキー名のどれかを書きます（大文字と小文字は区別しません。READMEと"
     "quentaro-pack(1)にはキーボードの行ごとの表があります）: {2}"},
    {note_kind::name_cut,
     "{1}行目: タイトル{2}の名前は{3}バイトあり、イメージには最初の{4}バイトだけが残ります: "
     "{5}"},
    {note_kind::name_cut_splits,
     "{1}行目: タイトル{2}の名前は{3}バイトあり、イメージには最初の{4}バイトだけが残るため、"
     "最後の文字が途中で切れます: {5}"},
};
