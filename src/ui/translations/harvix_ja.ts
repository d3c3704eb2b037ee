<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>Error</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>ファイル &quot;%1&quot; を開けません。%2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>ファイル &quot;%1&quot; を読み込めません。%2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>ファイル &quot;%1&quot; に書き込めません。%2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>ファイル &quot;%1&quot; を作成できません。%2</translation>
    </message>
    <message>
        <source>Cannot read folder &quot;%1&quot;. %2</source>
        <translation>フォルダー &quot;%1&quot; を読み込めません。%2</translation>
    </message>
    <message>
        <source>Cannot create folder &quot;%1&quot;. %2</source>
        <translation>フォルダー &quot;%1&quot; を作成できません。%2</translation>
    </message>
    <message>
        <source>Cannot merge file &quot;%1&quot;. %2</source>
        <translation>ファイル &quot;%1&quot; をマージできません。%2</translation>
    </message>
</context>
<context>
    <name>ExtractTask</name>
    <message>
        <source>Reading &quot;%1&quot;...</source>
        <translation>&quot;%1&quot; を読み込んでいます...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>file truncated while being read</source>
        <translation>読み込み中にファイルが切り詰められました</translation>
    </message>
    <message>
        <source>address longer than 128 MiB, not listed</source>
        <translation>128 MiB を超えるアドレスのため一覧に含めません</translation>
    </message>
</context>
<context>
    <name>OpenInBrowser</name>
    <message>
        <source>Open %1 addresses in the browser?</source>
        <translation>%1 個のアドレスをブラウザーで開きますか?</translation>
    </message>
    <message>
        <source>Cannot open %1 in the browser: no program to open web addresses was found.</source>
        <translation>%1 をブラウザーで開けません: Web アドレスを開くプログラムが見つかりません。</translation>
    </message>
</context>
<context>
    <name>OutputFormat</name>
    <message>
        <source>ShortCutFile</source>
        <translation>ショートカットファイル</translation>
    </message>
    <message>
        <source>&amp;ShortCutFile </source>
        <translation>ショートカットファイル(&amp;S)</translation>
    </message>
    <message>
        <source>TextFile</source>
        <translation>テキストファイル</translation>
    </message>
    <message>
        <source>&amp;TextFile</source>
        <translation>テキストファイル(&amp;T)</translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation>テキストファイル (*.txt)</translation>
    </message>
    <message>
        <source>Desktop Link</source>
        <translation>デスクトップリンク</translation>
    </message>
    <message>
        <source>Desktop &amp;Link</source>
        <translation>デスクトップリンク(&amp;L)</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>ブックマーク</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>ブックマーク(&amp;B)</translation>
    </message>
    <message>
        <source>Bookmark File (*.html)</source>
        <translation>ブックマークファイル (*.html)</translation>
    </message>
    <message>
        <source>You Get %1 URL<byte value="xd"/><byte value="xd"/>&quot;%2&quot;</source>
        <translation>%1 個の URL を保存しました<byte value="xd"/><byte value="xd"/>&quot;%2&quot;</translation>
    </message>
    <message>
        <source>%1 URL Saved to &quot;%2&quot;</source>
        <translation>%1 個の URL を &quot;%2&quot; に保存しました</translation>
    </message>
</context>
<context>
    <name>SaveList</name>
    <message>
        <source>Saving to &quot;%1&quot;...</source>
        <translation>&quot;%1&quot; に保存しています...</translation>
    </message>
    <message>
        <source>File Not Exist!</source>
        <translation>ファイルが存在しません!</translation>
    </message>
    <message>
        <source>Files written before the error: %1 of %2</source>
        <translation>エラーまでに書き込んだファイル: %2 個中 %1 個</translation>
    </message>
    <message>
        <source>Already there, not written again: %1</source>
        <translation>既に存在するため書き込まなかったもの: %1</translation>
    </message>
    <message>
        <source>Saved under a new name, as theirs was taken: %1 (the first as &quot;%2&quot;)</source>
        <translation>名前が使用済みのため別の名前で保存したもの: %1 (最初のものは &quot;%2&quot;)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Harvix</source>
        <translation>Harvix</translation>
    </message>
    <message>
        <source>Save URL to File. Cancelled!<byte value="xd"/><byte value="xd"/></source>
        <translation>URL の保存を中止しました!<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Save URL to File. Complete!<byte value="xd"/><byte value="xd"/></source>
        <translation>URL の保存が完了しました!<byte value="xd"/><byte value="xd"/></translation>
    </message>
</context>
<context>
    <name>harvix::AboutBox</name>
    <message>
        <source>About</source>
        <translation>バージョン情報</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 The Harvix developers.
MIT licence</source>
        <translation>Copyright (C) 2026 The Harvix developers.
MIT ライセンス</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>harvix::FilterBar</name>
    <message>
        <source>Regular expression</source>
        <translation>正規表現</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>フィルター</translation>
    </message>
    <message>
        <source>Shows only the rows that contain this text</source>
        <translation>このテキストを含む行だけを表示します</translation>
    </message>
    <message>
        <source>Close the filter (Esc)</source>
        <translation>フィルターを閉じる (Esc)</translation>
    </message>
    <message>
        <source>Close the filter</source>
        <translation>フィルターを閉じる</translation>
    </message>
    <message>
        <source>Not a valid regular expression</source>
        <translation>正しい正規表現ではありません</translation>
    </message>
</context>
<context>
    <name>harvix::FindTools</name>
    <message>
        <source>&amp;Filter…</source>
        <translation>フィルター(&amp;F)…</translation>
    </message>
    <message>
        <source>Open in &amp;Browser</source>
        <translation>ブラウザーで開く(&amp;B)</translation>
    </message>
    <message>
        <source>Hosts &amp;Panel</source>
        <translation>ホストパネル(&amp;P)</translation>
    </message>
    <message>
        <source>Rows the filter shows</source>
        <translation>フィルターで表示されている行</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>%2 件中 %1 件を表示</translation>
    </message>
    <message>
        <source>%1; Add All adds these</source>
        <translation>%1。「すべて追加」はこれらを追加します</translation>
    </message>
    <message>
        <source>%1; Delete All deletes these</source>
        <translation>%1。「すべて削除」はこれらを削除します</translation>
    </message>
</context>
<context>
    <name>harvix::FolderBox</name>
    <message>
        <source>Select a Folder</source>
        <translation>フォルダーの選択</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>フォルダー</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Close without saving the settings?</source>
        <translation>設定を保存せずに閉じますか?</translation>
    </message>
</context>
<context>
    <name>harvix::HostListModel</name>
    <message>
        <source>Host</source>
        <translation>ホスト</translation>
    </message>
    <message>
        <source>Addresses</source>
        <translation>アドレス数</translation>
    </message>
    <message>
        <source>Seen</source>
        <translation>出現回数</translation>
    </message>
</context>
<context>
    <name>harvix::HostsPanel</name>
    <message>
        <source>Hosts</source>
        <translation>ホスト</translation>
    </message>
</context>
<context>
    <name>harvix::ItemEditor</name>
    <message>
        <source>Create a URL ShortCut!</source>
        <translation>URL ショートカットを作成!</translation>
    </message>
    <message>
        <source>A file of that name was there already; the shortcut was saved as &quot;%1&quot;.</source>
        <translation>同じ名前のファイルが既にあったため、ショートカットを &quot;%1&quot; として保存しました。</translation>
    </message>
</context>
<context>
    <name>harvix::MainMenus</name>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation>作成(&amp;C)</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>クリア(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>開く(&amp;O)...</translation>
    </message>
    <message>
        <source>Save &amp;To...</source>
        <translation>保存先(&amp;T)...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>&amp;Item</source>
        <translation>項目(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>追加(&amp;A)</translation>
    </message>
    <message>
        <source>Add Al&amp;l</source>
        <translation>すべて追加(&amp;L)</translation>
    </message>
    <message>
        <source>&amp;Property</source>
        <translation>プロパティ(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>オプション(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Font</source>
        <translation>フォント(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Output Style</source>
        <translation>出力形式(&amp;O)</translation>
    </message>
    <message>
        <source>Include &amp;https://</source>
        <translation>https:// も含める(&amp;H)</translation>
    </message>
    <message>
        <source>F&amp;ull Addresses</source>
        <translation>完全なアドレス(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Clean Addresses</source>
        <translation>アドレスのクリーンアップ(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Every Address on a Line</source>
        <translation>1 行のすべてのアドレス(&amp;E)</translation>
    </message>
    <message>
        <source>Read Binary Files as &amp;Text</source>
        <translation>バイナリファイルをテキストとして読む(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Show Count and Origin</source>
        <translation>出現回数と出現元を表示(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>目次(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>バージョン情報(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>削除(&amp;D)</translation>
    </message>
    <message>
        <source>Delete Al&amp;l</source>
        <translation>すべて削除(&amp;L)</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>最近使ったファイル(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>元に戻す(&amp;U)</translation>
    </message>
</context>
<context>
    <name>harvix::MainWindow</name>
    <message>
        <source>Input File</source>
        <translation>入力ファイル</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>参照(&amp;B)...</translation>
    </message>
    <message>
        <source>Found List</source>
        <translation>検出リスト</translation>
    </message>
    <message>
        <source>Save to</source>
        <translation>保存先</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>保存リスト</translation>
    </message>
    <message>
        <source>Choose a log file to read</source>
        <translation>読み込むログファイルを選択します</translation>
    </message>
    <message>
        <source>Choose where Save writes</source>
        <translation>保存先を選択します</translation>
    </message>
    <message>
        <source>Open Target File</source>
        <translation>対象ファイルを開く</translation>
    </message>
    <message>
        <source>Log File (*.log)</source>
        <translation>ログファイル (*.log)</translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation>テキストファイル (*.txt)</translation>
    </message>
    <message>
        <source>other (*)</source>
        <translation>その他 (*)</translation>
    </message>
    <message>
        <source>Rotated or Compressed Log (*.log.* *.gz *.xz *.zst *.bz2)</source>
        <translation>ローテーションまたは圧縮されたログ (*.log.* *.gz *.xz *.zst *.bz2)</translation>
    </message>
</context>
<context>
    <name>harvix::PropertyBox</name>
    <message>
        <source>PropertyBox</source>
        <translation>プロパティ</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>URL</source>
        <translation>URL</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>回数</translation>
    </message>
    <message>
        <source>First Seen</source>
        <translation>最初の出現</translation>
    </message>
    <message>
        <source>The FileName and the URL cannot contain line breaks or other control characters.</source>
        <translation>ファイル名と URL に改行などの制御文字を含めることはできません。</translation>
    </message>
    <message>
        <source>The URL cannot contain line breaks or other control characters.</source>
        <translation>URL に改行などの制御文字を含めることはできません。</translation>
    </message>
</context>
<context>
    <name>harvix::ReadSummary</name>
    <message>
        <source>%1: no addresses</source>
        <translation>%1: アドレスなし</translation>
    </message>
    <message>
        <source>%1: %2 addresses, %3 new</source>
        <translation>%1: %2 個のアドレス、うち %3 個が新規</translation>
    </message>
    <message>
        <source>What the last read found</source>
        <translation>前回の読み込みで見つかったもの</translation>
    </message>
</context>
<context>
    <name>harvix::RecentFiles</name>
    <message>
        <source>&amp;%1 %2</source>
        <translation>&amp;%1 %2</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>harvix::RereadOffer</name>
    <message>
        <source>The Found list was made by the rule before this change. Read its files again by the new rule?</source>
        <translation>検出リストはこの変更前の規則で作られています。新しい規則でファイルを読み直しますか?</translation>
    </message>
</context>
<context>
    <name>harvix::SaveFlow</name>
    <message>
        <source>Open Target File</source>
        <translation>対象ファイルを開く</translation>
    </message>
    <message>
        <source>Select Save File</source>
        <translation>保存ファイルの選択</translation>
    </message>
    <message>
        <source>Not saved: &quot;%1&quot; is not an existing folder.</source>
        <translation>保存されませんでした: &quot;%1&quot; は既存のフォルダーではありません。</translation>
    </message>
</context>
<context>
    <name>harvix::SettingsBinding</name>
    <message>
        <source>Close without saving the settings?</source>
        <translation>設定を保存せずに閉じますか?</translation>
    </message>
</context>
<context>
    <name>harvix::SpokenSummary</name>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2。</translation>
    </message>
    <message>
        <source>Selected: %1</source>
        <translation>選択: %1</translation>
    </message>
</context>
<context>
    <name>harvix::StatusBar</name>
    <message>
        <source>Output style</source>
        <translation>出力形式</translation>
    </message>
    <message>
        <source>Items in the Save list</source>
        <translation>保存リストの項目数</translation>
    </message>
    <message>
        <source> %1 Items</source>
        <translation> %1 項目</translation>
    </message>
    <message>
        <source> &quot;No Item&quot;</source>
        <translation> &quot;項目なし&quot;</translation>
    </message>
</context>
<context>
    <name>harvix::UrlListModel</name>
    <message>
        <source>Seen 1 time</source>
        <translation>1 回出現</translation>
    </message>
    <message>
        <source>Seen %1 times</source>
        <translation>%1 回出現</translation>
    </message>
    <message>
        <source>; first in %1, line %2</source>
        <translation>。最初は %1 の %2 行目</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1 の %2 行目</translation>
    </message>
</context>
<context>
    <name>harvix::UrlListView</name>
    <message>
        <source>Addresses</source>
        <translation>アドレス</translation>
    </message>
</context>
<context>
    <name>harvix::UrlLists</name>
    <message>
        <source>Found URL</source>
        <translation>検出 URL</translation>
    </message>
    <message>
        <source>Save URL</source>
        <translation>保存 URL</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>回数</translation>
    </message>
    <message>
        <source>First Seen</source>
        <translation>最初の出現</translation>
    </message>
</context>
</TS>
