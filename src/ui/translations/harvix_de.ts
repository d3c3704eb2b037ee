<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>Error</name>
    <message>
        <source>Cannot open file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geöffnet werden. %2</translation>
    </message>
    <message>
        <source>Cannot read file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>Cannot write file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht geschrieben werden. %2</translation>
    </message>
    <message>
        <source>Cannot create file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht erstellt werden. %2</translation>
    </message>
    <message>
        <source>Cannot read folder &quot;%1&quot;. %2</source>
        <translation>Der Ordner „%1“ kann nicht gelesen werden. %2</translation>
    </message>
    <message>
        <source>Cannot create folder &quot;%1&quot;. %2</source>
        <translation>Der Ordner „%1“ kann nicht erstellt werden. %2</translation>
    </message>
    <message>
        <source>Cannot merge file &quot;%1&quot;. %2</source>
        <translation>Die Datei „%1“ kann nicht zusammengeführt werden. %2</translation>
    </message>
</context>
<context>
    <name>ExtractTask</name>
    <message>
        <source>Reading &quot;%1&quot;...</source>
        <translation>„%1“ wird gelesen …</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>file truncated while being read</source>
        <translation>Datei wurde während des Lesens gekürzt</translation>
    </message>
    <message>
        <source>address longer than 128 MiB, not listed</source>
        <translation>Adresse länger als 128 MiB, nicht aufgeführt</translation>
    </message>
</context>
<context>
    <name>OpenInBrowser</name>
    <message>
        <source>Open %1 addresses in the browser?</source>
        <translation>%1 Adressen im Browser öffnen?</translation>
    </message>
    <message>
        <source>Cannot open %1 in the browser: no program to open web addresses was found.</source>
        <translation>%1 kann nicht im Browser geöffnet werden: Es wurde kein Programm zum Öffnen von Webadressen gefunden.</translation>
    </message>
</context>
<context>
    <name>OutputFormat</name>
    <message>
        <source>ShortCutFile</source>
        <translation>Internetverknüpfungen</translation>
    </message>
    <message>
        <source>&amp;ShortCutFile </source>
        <translation>&amp;Internetverknüpfungen</translation>
    </message>
    <message>
        <source>TextFile</source>
        <translation>Textdatei</translation>
    </message>
    <message>
        <source>&amp;TextFile</source>
        <translation>&amp;Textdatei</translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation>Textdatei (*.txt)</translation>
    </message>
    <message>
        <source>Desktop Link</source>
        <translation>Desktop-Verknüpfung</translation>
    </message>
    <message>
        <source>Desktop &amp;Link</source>
        <translation>Desktop-Ver&amp;knüpfung</translation>
    </message>
    <message>
        <source>Bookmarks</source>
        <translation>Lesezeichen</translation>
    </message>
    <message>
        <source>&amp;Bookmarks</source>
        <translation>&amp;Lesezeichen</translation>
    </message>
    <message>
        <source>Bookmark File (*.html)</source>
        <translation>Lesezeichendatei (*.html)</translation>
    </message>
    <message>
        <source>You Get %1 URL<byte value="xd"/><byte value="xd"/>&quot;%2&quot;</source>
        <translation>%1 URLs gespeichert<byte value="xd"/><byte value="xd"/>„%2“</translation>
    </message>
    <message>
        <source>%1 URL Saved to &quot;%2&quot;</source>
        <translation>%1 URLs in „%2“ gespeichert</translation>
    </message>
</context>
<context>
    <name>SaveList</name>
    <message>
        <source>Saving to &quot;%1&quot;...</source>
        <translation>Speichern nach „%1“ …</translation>
    </message>
    <message>
        <source>File Not Exist!</source>
        <translation>Die Datei existiert nicht!</translation>
    </message>
    <message>
        <source>Files written before the error: %1 of %2</source>
        <translation>Vor dem Fehler geschriebene Dateien: %1 von %2</translation>
    </message>
    <message>
        <source>Already there, not written again: %1</source>
        <translation>Bereits vorhanden, nicht erneut geschrieben: %1</translation>
    </message>
    <message>
        <source>Saved under a new name, as theirs was taken: %1 (the first as &quot;%2&quot;)</source>
        <translation>Unter neuem Namen gespeichert, da der Name vergeben war: %1 (die erste als „%2“)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Harvix</source>
        <translation>Harvix</translation>
    </message>
    <message>
        <source>Save URL to File. Cancelled!<byte value="xd"/><byte value="xd"/></source>
        <translation>Speichern der URLs abgebrochen!<byte value="xd"/><byte value="xd"/></translation>
    </message>
    <message>
        <source>Save URL to File. Complete!<byte value="xd"/><byte value="xd"/></source>
        <translation>Speichern der URLs abgeschlossen!<byte value="xd"/><byte value="xd"/></translation>
    </message>
</context>
<context>
    <name>harvix::AboutBox</name>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 The Harvix developers.
MIT licence</source>
        <translation>Copyright (C) 2026 Die Harvix-Entwickler.
MIT-Lizenz</translation>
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
        <translation>Regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Shows only the rows that contain this text</source>
        <translation>Zeigt nur die Zeilen, die diesen Text enthalten</translation>
    </message>
    <message>
        <source>Close the filter (Esc)</source>
        <translation>Filter schließen (Esc)</translation>
    </message>
    <message>
        <source>Close the filter</source>
        <translation>Filter schließen</translation>
    </message>
    <message>
        <source>Not a valid regular expression</source>
        <translation>Kein gültiger regulärer Ausdruck</translation>
    </message>
</context>
<context>
    <name>harvix::FindTools</name>
    <message>
        <source>&amp;Filter…</source>
        <translation>&amp;Filtern …</translation>
    </message>
    <message>
        <source>Open in &amp;Browser</source>
        <translation>Im &amp;Browser öffnen</translation>
    </message>
    <message>
        <source>Hosts &amp;Panel</source>
        <translation>Host-&amp;Leiste</translation>
    </message>
    <message>
        <source>Rows the filter shows</source>
        <translation>Vom Filter angezeigte Zeilen</translation>
    </message>
    <message>
        <source>%1 of %2 shown</source>
        <translation>%1 von %2 angezeigt</translation>
    </message>
    <message>
        <source>%1; Add All adds these</source>
        <translation>%1; „Alle hinzufügen“ fügt diese hinzu</translation>
    </message>
    <message>
        <source>%1; Delete All deletes these</source>
        <translation>%1; „Alle löschen“ löscht diese</translation>
    </message>
</context>
<context>
    <name>harvix::FolderBox</name>
    <message>
        <source>Select a Folder</source>
        <translation>Ordner auswählen</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close without saving the settings?</source>
        <translation>Schließen, ohne die Einstellungen zu speichern?</translation>
    </message>
</context>
<context>
    <name>harvix::HostListModel</name>
    <message>
        <source>Host</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>Addresses</source>
        <translation>Adressen</translation>
    </message>
    <message>
        <source>Seen</source>
        <translation>Vorkommen</translation>
    </message>
</context>
<context>
    <name>harvix::HostsPanel</name>
    <message>
        <source>Hosts</source>
        <translation>Hosts</translation>
    </message>
</context>
<context>
    <name>harvix::ItemEditor</name>
    <message>
        <source>Create a URL ShortCut!</source>
        <translation>Eine URL-Verknüpfung erstellen!</translation>
    </message>
    <message>
        <source>A file of that name was there already; the shortcut was saved as &quot;%1&quot;.</source>
        <translation>Eine Datei dieses Namens war bereits vorhanden; die Verknüpfung wurde als „%1“ gespeichert.</translation>
    </message>
</context>
<context>
    <name>harvix::MainMenus</name>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Create</source>
        <translation>&amp;Erstellen</translation>
    </message>
    <message>
        <source>C&amp;lear</source>
        <translation>&amp;Leeren</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Save &amp;To...</source>
        <translation>Speicher&amp;ziel...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Item</source>
        <translation>&amp;Eintrag</translation>
    </message>
    <message>
        <source>&amp;Add</source>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Add Al&amp;l</source>
        <translation>&amp;Alle hinzufügen</translation>
    </message>
    <message>
        <source>&amp;Property</source>
        <translation>&amp;Eigenschaften</translation>
    </message>
    <message>
        <source>&amp;Option</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Font</source>
        <translation>&amp;Schriftart</translation>
    </message>
    <message>
        <source>&amp;Output Style</source>
        <translation>&amp;Ausgabeformat</translation>
    </message>
    <message>
        <source>Include &amp;https://</source>
        <translation>https:// &amp;einschließen</translation>
    </message>
    <message>
        <source>F&amp;ull Addresses</source>
        <translation>&amp;Vollständige Adressen</translation>
    </message>
    <message>
        <source>&amp;Clean Addresses</source>
        <translation>Adressen &amp;bereinigen</translation>
    </message>
    <message>
        <source>&amp;Every Address on a Line</source>
        <translation>&amp;Jede Adresse einer Zeile</translation>
    </message>
    <message>
        <source>Read Binary Files as &amp;Text</source>
        <translation>Binärdateien als &amp;Text lesen</translation>
    </message>
    <message>
        <source>&amp;Show Count and Origin</source>
        <translation>Anzahl und &amp;Herkunft anzeigen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Contents</source>
        <translation>&amp;Inhalt</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>Ü&amp;ber...</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Delete Al&amp;l</source>
        <translation>&amp;Alle löschen</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Zuletzt &amp;geöffnet</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>&amp;Rückgängig</translation>
    </message>
</context>
<context>
    <name>harvix::MainWindow</name>
    <message>
        <source>Input File</source>
        <translation>Eingabedatei</translation>
    </message>
    <message>
        <source>&amp;Browse...</source>
        <translation>&amp;Durchsuchen...</translation>
    </message>
    <message>
        <source>Found List</source>
        <translation>Fundliste</translation>
    </message>
    <message>
        <source>Save to</source>
        <translation>Speichern in</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Save List</source>
        <translation>Speicherliste</translation>
    </message>
    <message>
        <source>Choose a log file to read</source>
        <translation>Eine Protokolldatei zum Lesen auswählen</translation>
    </message>
    <message>
        <source>Choose where Save writes</source>
        <translation>Auswählen, wohin „Speichern“ schreibt</translation>
    </message>
    <message>
        <source>Open Target File</source>
        <translation>Zieldatei öffnen</translation>
    </message>
    <message>
        <source>Log File (*.log)</source>
        <translation>Protokolldatei (*.log)</translation>
    </message>
    <message>
        <source>Text File (*.txt)</source>
        <translation>Textdatei (*.txt)</translation>
    </message>
    <message>
        <source>other (*)</source>
        <translation>Andere (*)</translation>
    </message>
    <message>
        <source>Rotated or Compressed Log (*.log.* *.gz *.xz *.zst *.bz2)</source>
        <translation>Rotiertes oder komprimiertes Protokoll (*.log.* *.gz *.xz *.zst *.bz2)</translation>
    </message>
</context>
<context>
    <name>harvix::PropertyBox</name>
    <message>
        <source>PropertyBox</source>
        <translation>Eigenschaften</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>Dateiname</translation>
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
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>First Seen</source>
        <translation>Fundort</translation>
    </message>
    <message>
        <source>The FileName and the URL cannot contain line breaks or other control characters.</source>
        <translation>Dateiname und URL dürfen keine Zeilenumbrüche oder andere Steuerzeichen enthalten.</translation>
    </message>
    <message>
        <source>The URL cannot contain line breaks or other control characters.</source>
        <translation>Die URL darf keine Zeilenumbrüche oder andere Steuerzeichen enthalten.</translation>
    </message>
</context>
<context>
    <name>harvix::ReadSummary</name>
    <message>
        <source>%1: no addresses</source>
        <translation>%1: keine Adressen</translation>
    </message>
    <message>
        <source>%1: %2 addresses, %3 new</source>
        <translation>%1: %2 Adressen, %3 neu</translation>
    </message>
    <message>
        <source>What the last read found</source>
        <translation>Was das letzte Lesen gefunden hat</translation>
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
        <translation>Die Fundliste wurde nach der Regel vor dieser Änderung erstellt. Ihre Dateien nach der neuen Regel erneut lesen?</translation>
    </message>
</context>
<context>
    <name>harvix::SaveFlow</name>
    <message>
        <source>Open Target File</source>
        <translation>Zieldatei öffnen</translation>
    </message>
    <message>
        <source>Select Save File</source>
        <translation>Speicherdatei auswählen</translation>
    </message>
    <message>
        <source>Not saved: &quot;%1&quot; is not an existing folder.</source>
        <translation>Nicht gespeichert: „%1“ ist kein vorhandener Ordner.</translation>
    </message>
</context>
<context>
    <name>harvix::SettingsBinding</name>
    <message>
        <source>Close without saving the settings?</source>
        <translation>Schließen, ohne die Einstellungen zu speichern?</translation>
    </message>
</context>
<context>
    <name>harvix::SpokenSummary</name>
    <message>
        <source>%1: %2.</source>
        <translation>%1: %2.</translation>
    </message>
    <message>
        <source>Selected: %1</source>
        <translation>Ausgewählt: %1</translation>
    </message>
</context>
<context>
    <name>harvix::StatusBar</name>
    <message>
        <source>Output style</source>
        <translation>Ausgabeformat</translation>
    </message>
    <message>
        <source>Items in the Save list</source>
        <translation>Einträge in der Speicherliste</translation>
    </message>
    <message>
        <source> %1 Items</source>
        <translation> %1 Einträge</translation>
    </message>
    <message>
        <source> &quot;No Item&quot;</source>
        <translation> „Kein Eintrag“</translation>
    </message>
</context>
<context>
    <name>harvix::UrlListModel</name>
    <message>
        <source>Seen 1 time</source>
        <translation>1-mal gesehen</translation>
    </message>
    <message>
        <source>Seen %1 times</source>
        <translation>%1-mal gesehen</translation>
    </message>
    <message>
        <source>; first in %1, line %2</source>
        <translation>; zuerst in %1, Zeile %2</translation>
    </message>
    <message>
        <source>%1, line %2</source>
        <translation>%1, Zeile %2</translation>
    </message>
</context>
<context>
    <name>harvix::UrlListView</name>
    <message>
        <source>Addresses</source>
        <translation>Adressen</translation>
    </message>
</context>
<context>
    <name>harvix::UrlLists</name>
    <message>
        <source>Found URL</source>
        <translation>Gefundene URL</translation>
    </message>
    <message>
        <source>Save URL</source>
        <translation>Zu speichernde URL</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Count</source>
        <translation>Anzahl</translation>
    </message>
    <message>
        <source>First Seen</source>
        <translation>Erstes Vorkommen</translation>
    </message>
</context>
</TS>
