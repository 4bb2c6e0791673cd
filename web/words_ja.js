// Every word the page shows, in Japanese: the same names as the English
// catalogue (words.js), which the page uses in its place.
const number_format = new Intl.NumberFormat('ja');
const bytes_text = (n) => `${number_format.format(n)} バイト`;
const mib_text = (n) => `${(n / 1048576).toFixed(1)} MiB`;

export const japanese = {
  lang: 'ja',
  language_name: '日本語',

  bytes: bytes_text,
  mib: mib_text,
  reading: (name, done, total) => `${name} を読み込んでいます: ${mib_text(done)} / ${mib_text(total)}`,

  page_title: 'quentaro-pack: カートリッジを作る',
  page_heading: 'カートリッジを作る',
  page_about: ({ image }) => `\`quentaro-pack\` と \`quentaro-list\` と同じコードで、\`${image}\` の作成とイメージの` +
    '一覧表示をこのコンピューター上で行います。インストールは不要で、ファイルがこのページの外に送られることはありません。',
  pack_a_folder: 'フォルダーをパックする',
  folder_about: ({ config }) => `一番上に \`${config}\` があるフォルダーを、そこで \`quentaro-pack\` を実行した` +
    'ときと同じようにパックし、そのタイトルを下のフォームに入れます。',
  open_folder: 'フォルダーを開く',
  choose_folder: 'フォルダーを選択…',
  drop_folder_hint: 'フォルダーをこのページのどこかにドロップしても開けます。',
  build_by_hand: 'フォームで作る',
  add_title: 'タイトルを追加',
  build_image: 'イメージを作成',
  image: 'イメージ',
  download_image: ({ image }) => `${image} をダウンロード`,
  download_config: ({ config }) => `${config} をダウンロード`,
  download_files: 'イメージから取り出したファイルをダウンロード（.zip）',
  renames_label: 'ファイルを保存するときの名前',
  show_config: ({ config }) => `${config} を表示`,
  list_an_image: 'イメージの内容を表示する',
  open_image: 'イメージを開く',
  drop_image_hint: 'イメージをこのページのどこかにドロップしても開けます。',
  listing: '一覧',
  drop_overlay: 'フォルダーをドロップするとパックし、イメージをドロップすると内容を表示します',

  build_refused: 'イメージを作成できませんでした。メッセージ（英語）:',
  pack_refused: 'パックできませんでした。メッセージ（英語）:',
  list_refused: 'イメージの内容を表示できませんでした。メッセージ（英語）:',
  edit_refused: 'イメージを分割できませんでした。メッセージ（英語）:',

  emulator_core: 'エミュレーターコア',
  ipl_rom: 'IPL ROM',
  titles: 'タイトル',
  none_chosen: '必須: 未選択',
  choose_files: 'ファイルを選択…',
  choose_file: 'ファイルを選択…',
  title: (n) => `タイトル ${n}`,
  tapes_of_title: (n) => `タイトル ${n} のテープ`,
  name: '名前',
  tape_images: 'テープイメージ',
  drop_tapes_here: 'ここにテープをドロップすると追加されます',
  remove_title: 'タイトルを削除',
  removed_title: (n) => `タイトル ${n} を削除しました。`,
  move_up: '上へ',
  move_down: '下へ',
  remove: '削除',
  removed: (name) => `${name} を削除しました。`,
  moved: (name, place, count) => `${name} は ${count} 本中 ${place} 本目のテープになりました。`,
  added_tapes: (count, title) => `タイトル ${title} にテープを ${count} 本追加しました。`,
  file: (name, size, from_image) => `${name}、${bytes_text(size)}${from_image ? '（イメージから取り出したもの）' : ''}`,
  not_in_folder: (name) => `${name}: フォルダーにありません`,
  no_key: 'なし',
  keys: 'キー',
  keys_for: (slot) => `キー（${slot}）`,
  key_for: (slot, title) => `タイトル ${title} の ${slot} のキー`,
  key_row: (first, last) => `${first}〜${last}`,

  name_breaks_line: '名前に改行は入れられません。',
  name_too_long: (size, config_name) =>
    `名前が ${bytes_text(size)} あり、${config_name} の 1 行に収まりません。作成するには短くしてください。`,
  name_spaces_dropped: '先頭と末尾の空白は取り除かれます。',
  name_cut: (size, limit, kept, cut) => `名前は UTF-8 で ${size} バイトあり、最初の ${limit} バイトだけが残ります: ` +
    `「${kept}」${cut ? '（最後の文字は途中で切れます）。' : '。'}`,
  file_name_renamed: (name, config_name) => `「${name}」はそのままでは ${config_name} の行に書けないため、` +
    '別の名前になります。その名前はダウンロードの横に示します。',

  title_tape: (title, tape) => `タイトル ${title}、テープ ${tape}`,
  title_tape_named: (title, tape, name) => `タイトル ${title}、テープ ${tape}（${name}）`,
  title_name: (title) => `タイトル ${title}、名前`,
  title_key: (title, slot) => `タイトル ${title}、${slot}`,
  title_tape_images: (title) => `タイトル ${title}、テープイメージ`,
  labelled: (label, text) => `${label}: ${text}`,

  building: 'イメージを作成しています…',
  packing: (what) => `${what}をパックしています…`,
  the_folder: 'フォルダー',
  the_image_parts: 'イメージから取り出したファイル',
  built: (image_name, size) => `${image_name} を作成しました（${bytes_text(size)}）。`,
  packed: (what, image_name, size) =>
    `${what}をパックしました: ${image_name}（${bytes_text(size)}）。タイトルはフォームに入っています。`,
  save_as: (label, name, size, saved_as) =>
    `${label}に選んだファイル（${name}、${bytes_text(size)}）は「${saved_as}」という名前で保存してください。`,
  not_given_by_browser: (name) => `「${name}」がフォルダーにあるなら、シンボリックリンクか、名前が UTF-8 でない` +
    'ファイルかもしれません。ブラウザーはどちらもページに渡しません。',
  checking: 'ファイルが作成時のままか確かめています…',
  changed_since_build: (name) => `${name} は作成の後で変更されています。ダウンロードされるのは作成時に読んだ` +
    '内容です。変更を反映するには、もう一度作成してください。',
  changed_not_kept: (name) => `${name} は作成の後で変更されています。このイメージは大きすぎてページに写しを` +
    '残せないため、保存できません。変更を反映するには、もう一度作成してください。',
  not_saved: (saved_as, name) => `${saved_as} は保存しませんでした: ${name} が作成の後で変更されています。` +
    'もう一度作成してください。',
  run_failed: (reason) => `ページはこの処理を最後まで実行できませんでした: ${reason}。何も残していないので、` +
    'もう一度実行できます。',
  module_did_not_start: (error) => `WebAssembly モジュールが起動しませんでした（${error}）`,
  worker_did_not_start: (error) => `ワーカーが起動しませんでした（${error}）`,
  worker_stopped: 'ワーカーが停止しました',
  page_did_not_start: (error) => `ページの WebAssembly モジュールを起動できませんでした: ${error}。` +
    '最新の Firefox、Chrome、Edge、Safari で開いてください。',

  drop_refused: (error) => `ドロップしたフォルダーのファイルをブラウザーがページに渡しませんでした（${error}）。` +
    '代わりに「フォルダーを選択…」で開いてください。',
  drop_what: (config_name) => `内容を表示するイメージを 1 つ、パックする ${config_name} 入りのフォルダー、` +
    'またはタイトルに追加するテープをドロップしてください。',

  core_and_rom: 'エミュレーターコアと IPL ROM',
  directory: 'ディレクトリ',
  region_title: (n, name) => `タイトル ${n}「${name}」`,
  region: (label, size) => `${label}: ${bytes_text(size)}`,
  console_space: '本体の 32 MiB',
  too_large: (size, space) => `大きすぎます: イメージは ${bytes_text(size)} で、本体のカートリッジ領域 32 MiB` +
    `（${bytes_text(space)}）を ${bytes_text(size - space)} 超えています。`,
  fits: (size, space) => `イメージは ${bytes_text(size)} で、本体のカートリッジ領域 32 MiB の ` +
    `${((size / space) * 100).toFixed(1)}% です。空きは ${bytes_text(space - size)} です。`,
  free: (size) => `空き: ${bytes_text(size)}`,

  table_heads: ['タイトル', '名前', 'テープデータ', '位置'],

  edit_in_form: 'フォームで編集',
  edit_about: 'イメージには、エミュレーターコアがどこで終わり IPL ROM がどこから始まるかも、タイトルのテープが' +
    'どこで区切られるかも記録されていません。このイメージを作ったときのエミュレーターコアか IPL ROM を指定して' +
    'ください。もう一方はイメージから取り出します。各タイトルのテープデータもタイトルごとに 1 本のテープとして' +
    '取り出すので、同じバイト列にパックされます。',
  cancel: 'キャンセル',
  splitting: 'イメージを分割しています…',
  splitting_reading: (name, done, total) =>
    `イメージを分割しています… ${name} を読み込んでいます: ${mib_text(done)} / ${mib_text(total)}`,
  // Windows の習慣でつまずいた所を、コマンドラインのメッセージの横に説明します。
  // それと、フォームで編集したあとの .zip に入っているもの。
  config_with_bom: (config_name) => `${config_name} は BOM 付き UTF-8（メモ帳の「UTF-8 (BOM 付き)」）で` +
    '保存されています。このツールはその形式を読めません。UTF-8 で保存し直して、フォルダーをもう一度開いてください。',
  config_as_utf16: (config_name) => `${config_name} は UTF-16（PowerShell 5 の「>」、メモ帳の「Unicode」）で` +
    '保存されています。このツールはその形式を読めません。UTF-8 で保存し直して、フォルダーをもう一度開いてください。',
  path_in_quotes: (quoted, bare) => `パス ${quoted} は、エクスプローラーの「パスのコピー」で付く引用符で` +
    `囲まれていて、引用符も名前の一部として扱われます。${bare} のように引用符を付けずに書いてください。`,
  config_one_folder_down: (config_name, folders) => `${config_name} は開いたフォルダーの一番上ではなく、` +
    `その中の ${folders.map((folder) => `「${folder}」`).join('・')} にあります。` +
    (folders.length === 1 ? `代わりにフォルダー ${folders[0]} を開いてください。` : '代わりにそのどれかを開いてください。'),
  zip_holds_all: (config_name) => `.zip には ${config_name} と、そこに書かれたすべてのファイル（あなたが` +
    '指定したものも含みます）が入っています。展開した場所で quentaro-pack を実行すると、このイメージと同じものが' +
    'できます。',

  // ブラウザーが読み込みを拒んだことを、コマンドラインのメッセージの横に説明します。
  read_refused: (name, error) => `このブラウザーは、ページが「${name}」を読み込むことを許しませんでした（${error}）。` +
    'ファイル自体は正常かもしれません。もう一度選んでください。それでも読み込めない場合は、別のブラウザーで開くか、' +
    'ファイルとしてではなく Web サーバー（http://）からページを開いてください。',
  read_gone: (name) => `ブラウザーは、選んだ場所に「${name}」を見つけられなくなりました。その後に移動、名前の変更、` +
    '削除のいずれかが行われた可能性があります。もう一度選んでください。',

  // 日本語版 Windows のコードページで書かれたパスを、コマンドラインのメッセージの横に説明します。
  path_in_shift_jis: (config_name, name) => `${config_name} は「${name}」を Shift_JIS で書いています` +
    '（日本語版 Windows で「ANSI」として保存したテキストです）。日本語版 Windows の quentaro-pack.exe はそのまま' +
    `読めますが、このページは UTF-8 しか読めません。${config_name} を UTF-8 で保存して、フォルダーをもう一度` +
    '開いてください。',

  // フォルダーとして開く .zip（zip_folder.js）: 選ぶ所と、開けない理由のそれぞれ
  // （`name` は .zip の名前、`entry` はその中のファイルのパス）。
  open_zip: '.zip を開く',
  choose_zip: '.zip を選択…',
  zip_hint: 'フォルダーの .zip は、フォルダーそのものが入っていてもいなくても、フォルダーと同じように開けます。' +
    'ここで選ぶか、このページのどこかにドロップしてください。',
  the_zip: '.zip ファイル',
  zip_not_cartridge: (name, config_name) => `${name} はカートリッジのフォルダーではありません。一番上にも、` +
    `中にある 1 つのフォルダーにも ${config_name} がありません。${config_name} があるフォルダーを .zip にして、` +
    'その .zip を開いてください。',
  zip_damaged: (name) => `${name} は .zip として読めません。壊れているか、ダウンロードが途中で終わっています。` +
    'もう一度ダウンロードするか、フォルダーを .zip にし直してください。',
  zip_entry_damaged: (name, entry) => `${name} の中の「${entry}」は壊れています。中身が .zip に記録されたものと` +
    '一致しません。.zip をもう一度ダウンロードするか、フォルダーを .zip にし直してください。',
  zip_encrypted: (name, entry) => `${name} の中の「${entry}」はパスワードで保護されているため、このページでは` +
    '開けません。パスワードを付けずにフォルダーを .zip にし直してください。',
  zip_method: (name, entry) => `${name} の中の「${entry}」は、このページが読めない方式で圧縮されています。` +
    '読めるのは、圧縮していないファイルと、.zip で普通に使われる方式で圧縮したファイルです。その方式で' +
    'フォルダーを .zip にし直すか、展開してフォルダーを開いてください。',
  zip_split: (name) => `${name} は複数に分割された .zip の一部なので、このページでは開けません。フォルダーを` +
    ' 1 つの .zip にし直してください。',
  zip_no_inflate: (name) => `このブラウザーは ${name} の中の圧縮されたファイルを展開できません。最新の Firefox、` +
    'Chrome、Edge、Safari でページを開くか、.zip を展開してフォルダーを開いてください。',
};
