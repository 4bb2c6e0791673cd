// Every word the page shows, in Japanese: the same names as the English
// catalogue (words.js), which the page uses in its place.
const number_format = new Intl.NumberFormat('ja');
const bytes_text = (n) => `${number_format.format(n)} バイト`;
const mib_text = (n) => `${(n / 1048576).toFixed(1)} MiB`;

// A word, a name or a number stands right before its particle, with no space between them: 「タイトル 1を」.

export const japanese = {
  lang: 'ja',
  language_name: '日本語',

  bytes: bytes_text,
  mib: mib_text,
  reading: (name, done, total) => `${name}を読み込んでいます: ${mib_text(done)} / ${mib_text(total)}`,
  unpacking: (name, done, total) => `${name}を展開しています: ${mib_text(done)} / ${mib_text(total)}`,

  page_title: 'quentaro-pack: カートリッジを作る',
  page_heading: 'カートリッジを作る',
  page_about: ({ image }) => `\`quentaro-pack\`と \`quentaro-list\`と同じコードで、\`${image}\`の作成とイメージの` +
    '一覧表示をこのコンピューター上で行います。インストールは不要で、ファイルがこのページの外に送られることはありません。',
  pack_a_folder: 'フォルダーをパックする',
  folder_about: ({ config }) => `一番上に \`${config}\`があるフォルダーを、そこで \`quentaro-pack\`を実行した` +
    'ときと同じようにパックし、そのタイトルを下のフォームに入れます。',
  open_folder: 'フォルダーを開く',
  choose_folder: 'フォルダーを選択…',
  drop_folder_hint: 'フォルダーをこのページのどこかにドロップしても開けます。',
  build_by_hand: 'フォームで作る',
  add_title: 'タイトルを追加',
  titles_full: (titles) => `1 つのイメージに入るタイトルは ${titles} 個までです。追加するには、どれかを削除してください。`,
  build_image: 'イメージを作成',
  image: 'イメージ',
  download_image: ({ image }) => `${image}をダウンロード`,
  download_config: ({ config }) => `${config}をダウンロード`,
  download_files: 'イメージから取り出したファイルをダウンロード（.zip）',
  renames_label: 'ファイルを保存するときの名前',
  config_text: ({ config }) => config,
  show_config: ({ config }) => `${config}を表示`,
  list_an_image: 'イメージの内容を表示する',
  open_image: 'イメージを開く',
  drop_image_hint: 'イメージをこのページのどこかにドロップしても開けます。',
  listing: '一覧',
  what_list_prints: '`quentaro-list`の出力（英語）',
  drop_overlay: 'フォルダーをドロップするとパックし、イメージをドロップすると内容を表示します',


  emulator_core: 'エミュレーターコア',
  ipl_rom: 'IPL ROM',
  titles: 'タイトル',
  none_chosen: '必須: 未選択',
  choose_files: 'ファイルを選択…',
  choose_file: 'ファイルを選択…',
  title: (n) => `タイトル ${n}`,
  tapes_of_title: (n) => `タイトル ${n}のテープ`,
  name: '名前',
  tape_images: 'テープイメージ',
  drop_tapes_here: 'ここにテープをドロップすると追加されます',
  remove_title: 'タイトルを削除',
  removed_title: (n) => `タイトル ${n}を削除しました。`,
  move_up: '上へ',
  move_down: '下へ',
  remove: '削除',
  removed: (name) => `${name}を削除しました。`,
  moved: (name, place, count) => `${name}は ${count} 本中 ${place} 本目のテープになりました。`,
  added_tapes: (count, title) => `タイトル ${title}にテープを ${count} 本追加しました。`,
  file: (name, size, from_image) => `${name}、${bytes_text(size)}${from_image ? '（イメージから取り出したもの）' : ''}`,
  not_in_folder: (name) => `${name}: フォルダーにありません`,
  folder_not_file: (name) => `${name}: フォルダーで、ファイルではありません`,
  no_key: 'なし',
  keys: 'キー',
  keys_for: (slot) => `キー（${slot}）`,
  key_for: (slot, title) => `タイトル ${title}の ${slot}のキー`,
  key_row: (first, last) => `${first}〜${last}`,

  name_breaks_line: '名前に改行は入れられません。',
  name_too_long: (size, config_name) =>
    `名前が ${bytes_text(size)}あり、${config_name}の 1 行に収まりません。作成するには短くしてください。`,
  name_spaces_dropped: '先頭と末尾の空白は取り除かれます。',
  name_cut: (size, limit, kept, cut) => `名前は UTF-8で ${size} バイトあり、最初の ${limit} バイトだけが残ります: ` +
    `「${kept}」${cut ? '（最後の文字は途中で切れます）。' : '。'}`,
  file_name_renamed: (name, config_name) => `「${name}」はそのままでは ${config_name}の行に書けないため、` +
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
  built: (image_name, size) => `${image_name}を作成しました（${bytes_text(size)}）。`,
  packed: (what, image_name, size) =>
    `${what}をパックしました: ${image_name}（${bytes_text(size)}）。タイトルはフォームに入っています。`,
  save_as: (label, name, size, saved_as) =>
    `${label}に選んだファイル（${name}、${bytes_text(size)}）は「${saved_as}」という名前で保存してください。`,
  not_given_by_browser: (name) => `「${name}」がフォルダーにあるなら、シンボリックリンクか、名前が UTF-8でない` +
    'ファイルかもしれません。ブラウザーはどちらもページに渡しません。',
  checking: 'ファイルが作成時のままか確かめています…',
  changed_since_build: (name) => `${name}は作成の後で変更されています。ダウンロードされるのは作成時に読んだ` +
    '内容です。変更を反映するには、もう一度作成してください。',
  changed_not_kept: (name) => `${name}は作成の後で変更されています。このイメージは大きすぎてページにコピーを` +
    '残せないため、保存できません。変更を反映するには、もう一度作成してください。',
  not_saved: (saved_as, name) => `${saved_as}は保存しませんでした: ${name}が作成の後で変更されています。` +
    'もう一度作成してください。',
  not_held: (saved_as) => `${saved_as}は保存しませんでした: 確かめるために読んだ内容をブラウザーが保持できませんでした。` +
    'ページが作るものを置く場所がいっぱいです。ほかのタブやウィンドウを閉じてから、もう一度ダウンロードをクリックしてください。',
  run_failed: (reason) => `ページはこの処理を最後まで実行できませんでした: ${reason}。何も残していないので、` +
    'もう一度実行できます。',
  module_did_not_start: (error) => `WebAssembly モジュールが起動しませんでした（${error}）`,
  worker_did_not_start: (error) => `ワーカーが起動しませんでした（${error}）`,
  worker_stopped: 'ワーカーが停止しました',
  page_did_not_start: (error) => `ページの WebAssembly モジュールを起動できませんでした: ${error}。` +
    '最新の Firefox、Chrome、Edge、Safariで開いてください。',

  drop_refused: (error) => `ドロップしたフォルダーのファイルをブラウザーがページに渡しませんでした（${error}）。` +
    '代わりに「フォルダーを選択…」で開いてください。',
  drop_what: (config_name) => `内容を表示するイメージを 1 つ、パックする ${config_name} 入りのフォルダー、` +
    'またはタイトルに追加するテープをドロップしてください。',

  core_and_rom: 'エミュレーターコアと IPL ROM',
  directory: 'ディレクトリ',
  region_title: (n, name) => `タイトル ${n}「${name}」`,
  region: (label, size) => `${label}: ${bytes_text(size)}`,
  console_space: '本体の 32 MiB',
  too_large: (size, space) => `大きすぎます: イメージは ${bytes_text(size)}で、本体のカートリッジ領域 32 MiB` +
    `（${bytes_text(space)}）を ${bytes_text(size - space)} 超えています。`,
  fits: (size, space) => `イメージは ${bytes_text(size)}で、本体のカートリッジ領域 32 MiBの ` +
    `${((size / space) * 100).toFixed(1)}%です。空きは ${bytes_text(space - size)}です。`,
  free: (size) => `空き: ${bytes_text(size)}`,

  listed: (name, titles, tape_size, directory_at, image_size) => `${name}: タイトル ${titles} 個、テープデータ ` +
    `${bytes_text(tape_size)}。ディレクトリは ${number_format.format(directory_at)} バイト目にあり、イメージは ` +
    `${bytes_text(image_size)}です。`,
  table_heads: ['タイトル', '名前', 'テープデータ', '位置'],
  not_text: '文字ではないバイト（16 進数の値）',

  edit_in_form: 'フォームで編集',
  edit_about: 'イメージには、エミュレーターコアがどこで終わり IPL ROMがどこから始まるかも、タイトルのテープが' +
    'どこで区切られるかも記録されていません。このイメージを作ったときのエミュレーターコアか IPL ROMを指定して' +
    'ください。もう一方はイメージから取り出します。各タイトルのテープデータもタイトルごとに 1 本のテープとして' +
    '取り出すので、同じバイト列にパックされます。',
  cancel: 'キャンセル',
  splitting: 'イメージを分割しています…',
  splitting_reading: (name, done, total) =>
    `イメージを分割しています… ${name}を読み込んでいます: ${mib_text(done)} / ${mib_text(total)}`,
  // Windowsの習慣でつまずいた所を、コマンドラインのメッセージの横に説明します。
  // それと、フォームで編集したあとの .zipに入っているもの。
  config_as_utf16: (config_name) => `${config_name}は UTF-16（PowerShell 5の「>」、メモ帳の「Unicode」）で` +
    '保存されています。このツールはその形式を読めません。UTF-8で保存し直して、フォルダーをもう一度開いてください。',
  path_in_quotes: (quoted, bare) => `パス ${quoted}は、エクスプローラーの「パスのコピー」で付く引用符で` +
    `囲まれていて、引用符も名前の一部として扱われます。${bare}のように引用符を付けずに書いてください。`,
  config_one_folder_down: (config_name, folders) => `${config_name}は開いたフォルダーの一番上ではなく、` +
    `その中の ${folders.map((folder) => `「${folder}」`).join('・')}にあります。` +
    (folders.length === 1 ? `代わりにフォルダー ${folders[0]}を開いてください。` : '代わりにそのどれかを開いてください。'),
  zip_holds_all: (config_name, folder) => `.zipにはフォルダー ${folder}が入っていて、その中に ${config_name}と、` +
    'そこに書かれたすべてのファイル（あなたが指定したものも含みます）があります。展開したそのフォルダーで ' +
    'quentaro-packを実行すると、このイメージと同じものができます。',

  // ブラウザーが読み込みを拒んだことを、コマンドラインのメッセージの横に説明します。
  read_refused: (name, error) => `このブラウザーは、ページが「${name}」を読み込むことを許しませんでした（${error}）。` +
    'ファイル自体は正常かもしれません。もう一度選んでください。それでも読み込めない場合は、別のブラウザーで開くか、' +
    'ファイルとしてではなく Web サーバー（http://）からページを開いてください。',
  read_gone: (name) => `ブラウザーは、選んだ場所に「${name}」を見つけられなくなりました。その後に移動、名前の変更、` +
    '削除のいずれかが行われた可能性があります。もう一度選んでください。',

  // 日本語版 Windowsのコードページで書かれたパスを、コマンドラインのメッセージの横に説明します。
  path_in_shift_jis: (config_name, name) => `${config_name}は「${name}」を Shift_JISで書いています` +
    '（日本語版 Windowsで「ANSI」として保存したテキストです）。日本語版 Windowsの quentaro-pack.exeはそのまま' +
    `読めますが、このページは UTF-8しか読めません。${config_name}を UTF-8で保存して、フォルダーをもう一度` +
    '開いてください。',

  refusals: {
    none: () => '',
    config_not_found: (c) => `フォルダーの一番上に ${c.config}がありません。そこに設定ファイルを置くか、` +
      '設定ファイルのあるフォルダーを開いてください。',
    cannot_read: (c) => `${c.subject || c.name}を読み込めませんでした。ファイルがまだあり、読める状態か確かめて、` +
      'もう一度試してください。',
    no_title: (c) => (c.where === 'form' ? 'タイトルを追加して、そのテープを選んでください。'
      : `${c.config}にタイトルがありません。TITLE 行を書き、そのテープごとに TAPEIMG 行を加えてください。`),
    no_tape_image: (c) => (c.where === 'form' ? `${c.subject}にテープがありません。テープを選んでください。`
      : `${c.subject}にテープがありません。TITLE 行の後に、テープごとに TAPEIMG 行を加えてください。`),
    core_not_found: (c) => (c.empty ? `${c.subject}は空です。0 バイトのファイルはイメージに入れられません。`
      : c.where === 'form' ? 'エミュレーターコアを選んでください。'
        : c.folder ? `${c.subject}はフォルダーで、ファイルではありません。CORE 行にエミュレーターコアを書いてください。`
          : `${c.subject}がフォルダーにありません。ファイルを加えるか、CORE 行に正しいファイルを書いてください。`),
    no_ipl_rom: (c) => (c.where === 'form' ? 'IPL ROMを選んでください。'
      : `${c.config}に IPL ROMがありません。それを指す IPLROM 行を加えてください。`),
    parameter_missing: (c) => (c.subject_kind === 'title' ? `${c.subject}に名前を付けてください。`
      : `${c.config}のある行は、キーワードのコロンの後に値がありません。値を書くか、その行を削除してください。`),
    cannot_find: (c) => (c.empty ? `${c.subject}は空です。0 バイトのファイルはイメージに入れられません。`
      : c.folder ? `${c.subject}はフォルダーで、ファイルではありません。そこにはファイルを指定してください。`
        : c.where === 'form' ? `${c.subject}が見つからなくなりました。もう一度選んでください。`
          : `${c.subject}がフォルダーにありません。ファイルを加えるか、${c.config}の名前を直してください。`),
    too_many_titles: (c) => `1 つのイメージに入るタイトルは ${c.titles} 個までです。減らすか、2 つ目のイメージを` +
      '作ってください。',
    title_first: (c) => `${c.config}の最初の TITLE 行より前の行が、テープかキーを指定しています。TITLE 行を` +
      '先に書いてください。',
    illegal_identifier: (c) => `${c.config}のある行が、キーワードでない語で始まっています。直すか、その行を` +
      '削除してください。',
    too_many_tapes: (c) => `${c.subject}のテープが 1 つのタイトルに入る数を超えています。減らすか、別のタイトルに` +
      '分けてください。',
    too_much_tape_data: () => 'テープの合計がイメージに入る量を超えています。減らすか、2 つ目のイメージを作って' +
      'ください。',
    unknown_key: (c) => `${c.subject}: ${c.name}というキーはありません。一覧にあるキーから選んでください。`,
    cannot_create_output: () => 'ページはイメージを作れませんでした。ほかのタブを閉じて、もう一度試してください。',
    cannot_write_output: () => 'ページはイメージを作れませんでした。ほかのタブを閉じて、もう一度試してください。',
    changed_while_writing: (c) => `${c.subject || c.name}がイメージの作成中に変わりました。そのままにして、` +
      'もう一度作成してください。',
    out_of_memory: (c) => `${c.name}をコピーするメモリが足りませんでした。ほかのタブを閉じて、もう一度試してください。`,
    image_not_found: (c) => `${c.name}が見つからなくなりました。もう一度開いてください。`,
    image_not_a_file: (c) => `${c.name}はファイルではありません。イメージのファイルそのものを開いてください。`,
    image_empty: (c) => `${c.name}は空です。0 バイトのファイルはイメージではありません。`,
    no_directory: (c) => `${c.name}は ${c.image}のイメージではありません。タイトルのディレクトリが` +
      '見つかりませんでした。quentaro-packで作ったイメージを開いてください。',
    no_directory_at: (c) => `${c.name}の探した位置にタイトルのディレクトリがありません。もう一度開いてください。`,
    cannot_write_listing: () => '一覧を書き出せませんでした。',
    list_usage: () => '一覧の求め方が正しくありません。',
    no_memory_to_read: (c) => `${c.name}を読むメモリが足りませんでした。ほかのタブを閉じて、もう一度試して` +
      'ください。',
    ipl_rom_not_found: (c) => `${c.name}が見つからなくなりました。IPL ROMをもう一度選んでください。`,
    core_not_at_start: (c) => `イメージはこのエミュレーターコア（${c.name}）で始まっていません。イメージを` +
      '作ったときのコアか、代わりにその IPL ROMを選んでください。',
    core_leaves_no_ipl_rom: (c) => `このエミュレーターコア（${c.name}）はイメージに対して大きすぎます。イメージを` +
      '作ったときのコアか、代わりにその IPL ROMを選んでください。',
    ipl_rom_not_before_directory: (c) => `イメージにこの IPL ROM（${c.name}）は入っていません。イメージを` +
      '作ったときの IPL ROMか、代わりにそのエミュレーターコアを選んでください。',
    ipl_rom_leaves_no_core: (c) => `この IPL ROM（${c.name}）では、イメージにエミュレーターコアの入る余地が` +
      'ありません。イメージを作ったときの IPL ROMか、代わりにそのエミュレーターコアを選んでください。',
    title_name_empty: (c) => `イメージの${c.subject}は名前が空で、フォームに入れられません。`,
    title_name_line_break: (c) => `イメージの${c.subject}は名前に改行を含み、フォームに入れられません。`,
    title_name_leading_space: (c) => `イメージの${c.subject}は名前が空白で始まり、フォームに入れられません。`,
    title_name_trailing_space: (c) => `イメージの${c.subject}は名前が空白で終わり、フォームに入れられません。`,
    title_name_after_nul: (c) => `イメージの${c.subject}は名前の NULの後にバイトがあり、フォームに入れられません。`,
    title_sixth_slot: (c) => `イメージの${c.subject}は本体にないボタンにキーを割り当てていて、フォームに入れられません。`,
    title_no_data: (c) => `イメージの${c.subject}にはテープのデータがなく、フォームに入れられません。`,
    folder_exists: (c) => `${c.name}はすでにあります。`,
    cannot_create_folder: (c) => `フォルダー ${c.name}を作れませんでした。`,
    cannot_write_folder: (c) => `フォルダー ${c.name}に書き込めませんでした。`,
    unpack_usage: () => 'イメージの分割の求め方が正しくありません。',
    unpack_without_given_part: () => 'イメージを作ったときのエミュレーターコアか IPL ROMを選んでください。',
    cannot_write_help: () => 'ヘルプを書き出せませんでした。',
    cannot_enter_folder: (c) => `${c.name}のフォルダーに移れませんでした。`,
  },
  command_line_says: 'コマンドラインのメッセージ（英語）:',
  did_you_mean: (asked, found) => `フォルダーに ${asked}はありませんが、${found}があります。こちらのことですか？`,
  the_core_named: (name) => `エミュレーターコア（${name}）`,
  the_ipl_rom_named: (name) => `IPL ROM（${name}）`,

  // フォルダーとして開く .zip（zip_folder.js）: 選ぶ所と、開けない理由のそれぞれ
  // （`name`は .zipの名前、`entry`はその中のファイルのパス）。
  open_zip: '.zipを開く',
  choose_zip: '.zipを選択…',
  zip_not_image: (name) => `${name}は .zipです。中のフォルダーをパックするには、上の「.zipを開く」で開いて` +
    'ください。',
  zip_hint: 'フォルダーの .zipは、フォルダーそのものが入っていてもいなくても、フォルダーと同じように開けます。' +
    'ここで選ぶか、このページのどこかにドロップしてください。',
  the_zip: '.zip ファイル',
  zip_not_cartridge: (name, config_name) => `${name}はカートリッジのフォルダーではありません。一番上にも、` +
    `中にある 1 つのフォルダーにも ${config_name}がありません。${config_name}があるフォルダーを .zipにして、` +
    'その .zipを開いてください。',
  zip_damaged: (name) => `${name}は .zipとして読めません。壊れているか、ダウンロードが途中で終わっています。` +
    'もう一度ダウンロードするか、フォルダーを .zipにし直してください。',
  zip_entry_damaged: (name, entry) => `${name}の中の「${entry}」は壊れています。中身が .zipに記録されたものと` +
    '一致しません。.zipをもう一度ダウンロードするか、フォルダーを .zipにし直してください。',
  zip_encrypted: (name, entry) => `${name}の中の「${entry}」はパスワードで保護されているため、このページでは` +
    '開けません。パスワードを付けずにフォルダーを .zipにし直してください。',
  zip_method: (name, entry) => `${name}の中の「${entry}」は、このページが読めない方式で圧縮されています。` +
    '読めるのは、圧縮していないファイルと、.zipで普通に使われる方式で圧縮したファイルです。その方式で' +
    'フォルダーを .zipにし直すか、展開してフォルダーを開いてください。',
  zip_split: (name) => `${name}は複数に分割された .zipの一部なので、このページでは開けません。フォルダーを` +
    ' 1 つの .zipにし直してください。',
  zip_no_inflate: (name) => `このブラウザーは ${name}の中の圧縮されたファイルを展開できません。最新の Firefox、` +
    'Chrome、Edge、Safariでページを開くか、.zipを展開してフォルダーを開いてください。',
  zip_too_large: (name, entry, size) => `${name}の中の「${entry}」は展開すると ${bytes_text(size)}になり、` +
    'このブラウザーがページに持たせる展開後のデータの上限を超えます。.zipを展開してフォルダーを開くか、' +
    'Firefoxでページを開いてください。',
  zip_overlap: (name, entry, other) => `${name}は、中身よりはるかに大きく展開されるように作られた .zip` +
    `（いわゆる「zip爆弾」）です。「${entry}」と「${other}」が同じバイトを共有していますが、フォルダーの .zip` +
    'でそうなることはありません。このページでは開きません。unzipも展開を拒否します。',
  zip_duplicate: (name, entry, other) => `${name}には「${entry}」と「${other}」の両方が入っていますが、` +
    '1 つのフォルダーにこの 2 つを同時に置くことはできません（Windowsと macOSでは、大文字と小文字の違い' +
    'だけの名前は同じ名前です）。unzipならどちらを残すか尋ねます。片方だけを残して、フォルダーを .zipに' +
    'し直してください。',
  zip_path_outside: (name, entry) => `${name}の中の「${entry}」は、パスに「..」があってフォルダーの外を指して` +
    'います。unzipもこれには従いません。フォルダーを .zipにし直してください。',
  zip_link_outside: (name, link, target) => `${name}の中の「${link}」は、.zipの外にある「${target}」への` +
    'シンボリックリンクです。展開するとディスク上のファイルを指しますが、このページが読めるのは .zipの中身' +
    'だけです。リンクの代わりにファイルそのものを入れて、フォルダーを .zipにし直してください。',
  zip_link_folder: (name, link, target) => `${name}の中の「${link}」は、フォルダー「${target}」への` +
    'シンボリックリンクです。フォルダーはファイルではなく、このページはフォルダーへのリンクをたどりません。' +
    'リンクの代わりにファイルそのものを入れて、フォルダーを .zipにし直してください。',
  zip_link_loop: (name, link, target) => `${name}の中の「${link}」は「${target}」へのシンボリックリンクですが、` +
    'リンクが輪になっていて、どのファイルも指していません。',
  zip_link_missing: (name, link, target) => `${name}の中の「${link}」は「${target}」へのシンボリックリンクですが、` +
    `その「${target}」は .zipに入っていません。`,

  // The console's cartridge header (see words.js).
  core_not_a_program: 'このファイルは本体のプログラムのようには始まっていません。エミュレーターコアで間違いありませんか？',
  rom_is_a_program: 'このファイルは本体のプログラムのように始まっています。IPL ROMではなくエミュレーターコアではありませんか？',
  console_title: '本体用のタイトル:',
  looks_like_a_core: 'このファイルは本体のプログラムのように始まっています。イメージではなく、エミュレーターコアのようです。',
};
