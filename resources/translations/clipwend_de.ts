<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>BusCheck</name>
    <message>
        <source>the session bus takes connections but does not answer; Clipwend goes on without it, so it shows no notification and screen readers cannot reach it.</source>
        <translation>Der Sitzungsbus nimmt Verbindungen an, antwortet aber nicht; Clipwend arbeitet ohne ihn weiter, zeigt also keine Benachrichtigung, und Bildschirmleser erreichen es nicht.</translation>
    </message>
</context>
<context>
    <name>ConversionEngine</name>
    <message>
        <source>Only %1 of the %2 jobs could be started; the system refused another thread.</source>
        <translation>Nur %1 der %2 Aufträge konnten gestartet werden; das System verweigerte einen weiteren Thread.</translation>
    </message>
</context>
<context>
    <name>ConversionReasons</name>
    <message>
        <source>%1 s of %2 s; the source is damaged</source>
        <translation>%1 s von %2 s; die Quelldatei ist beschädigt</translation>
    </message>
    <message>
        <source>The converter program %1 was not found. Please install the Debian package &quot;ffmpeg&quot; (sudo apt-get install ffmpeg).</source>
        <translation>Das Konvertierprogramm %1 wurde nicht gefunden. Bitte installieren Sie das Debian-Paket &quot;ffmpeg&quot; (sudo apt-get install ffmpeg).</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (named by CLIPWEND_FFMPEG)</source>
        <translation>&quot;%1&quot; (genannt in CLIPWEND_FFMPEG)</translation>
    </message>
    <message>
        <source>The converter could not be started: %1</source>
        <translation>Das Konvertierprogramm konnte nicht gestartet werden: %1</translation>
    </message>
    <message>
        <source>The converter was stopped by signal %1 (%2).</source>
        <translation>Das Konvertierprogramm wurde durch Signal %1 (%2) beendet.</translation>
    </message>
    <message>
        <source>The converter ended with code %1.</source>
        <translation>Das Konvertierprogramm endete mit Code %1.</translation>
    </message>
    <message>
        <source>The converter wrote no MP4 file</source>
        <translation>Das Konvertierprogramm hat keine MP4-Datei geschrieben</translation>
    </message>
    <message>
        <source>The converter did not complete the MP4 file</source>
        <translation>Das Konvertierprogramm hat die MP4-Datei nicht fertiggestellt</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>There is no work folder for the converter&apos;s report.</source>
        <translation>Es gibt keinen Arbeitsordner für den Bericht des Konvertierprogramms.</translation>
    </message>
    <message>
        <source>The converter found no bitrate in it.</source>
        <translation>Das Konvertierprogramm fand darin keine Bitrate.</translation>
    </message>
    <message>
        <source>Its bitrate &quot;%1&quot; gives no target at this quality.</source>
        <translation>Ihre Bitrate &quot;%1&quot; ergibt bei dieser Qualität kein Ziel.</translation>
    </message>
    <message>
        <source>The output %1 would replace a source file.</source>
        <translation>Die Ausgabe %1 würde eine Quelldatei ersetzen.</translation>
    </message>
    <message>
        <source>The conversion was interrupted by the error shown before.</source>
        <translation>Die Konvertierung wurde durch den zuvor gezeigten Fehler unterbrochen.</translation>
    </message>
    <message>
        <source>The MP4 file could not be prepared.</source>
        <translation>Die MP4-Datei konnte nicht vorbereitet werden.</translation>
    </message>
    <message>
        <source>The MP4 file cannot be written into %1</source>
        <translation>Die MP4-Datei kann nicht in %1 geschrieben werden</translation>
    </message>
    <message>
        <source>the current folder</source>
        <translation>den aktuellen Ordner</translation>
    </message>
    <message>
        <source>%1: there is no converted file to save.</source>
        <translation>%1: Es gibt keine konvertierte Datei zum Speichern.</translation>
    </message>
    <message>
        <source>%1 was replaced while the converter wrote it.</source>
        <translation>%1 wurde ersetzt, während das Konvertierprogramm sie schrieb.</translation>
    </message>
    <message>
        <source>%1 is not a complete MP4 file.</source>
        <translation>%1 ist keine vollständige MP4-Datei.</translation>
    </message>
    <message>
        <source>%1 cannot take the source&apos;s dates</source>
        <translation>%1 kann die Zeitangaben der Quelldatei nicht übernehmen</translation>
    </message>
    <message>
        <source>%1 cannot keep the older file&apos;s permissions</source>
        <translation>%1 kann die Zugriffsrechte der älteren Datei nicht behalten</translation>
    </message>
    <message>
        <source>Cannot create the work folder %1</source>
        <translation>Der Arbeitsordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>Cannot use the work folder %1</source>
        <translation>Der Arbeitsordner %1 kann nicht verwendet werden</translation>
    </message>
    <message>
        <source>The file is cut short: it holds %1 of %2 bytes</source>
        <translation>Die Quelldatei ist abgeschnitten: sie enthält %1 von %2 Bytes</translation>
    </message>
    <message>
        <source>%1 s of %2 s; the file is cut short: it holds %3 of %4 bytes</source>
        <translation>%1 s von %2 s; die Quelldatei ist abgeschnitten: sie enthält %3 von %4 Bytes</translation>
    </message>
    <message>
        <source>%1 is not a regular file, so it is not replaced.</source>
        <translation>%1 ist keine gewöhnliche Datei und wird daher nicht ersetzt.</translation>
    </message>
    <message>
        <source>The run was stopped before it was converted.</source>
        <translation>Die Umwandlung wurde angehalten, bevor diese Datei umgewandelt war.</translation>
    </message>
    <message>
        <source>Its complete MP4 is there already.</source>
        <translation>Ihre vollständige MP4-Datei ist bereits vorhanden.</translation>
    </message>
    <message>
        <source>The MP4 %1 is there but cannot be read, so it is neither kept nor replaced: %2.</source>
        <translation>Die MP4-Datei %1 ist vorhanden, kann aber nicht gelesen werden; sie wird daher weder behalten noch ersetzt: %2.</translation>
    </message>
    <message>
        <source>No converter was found.</source>
        <translation>Es wurde kein Konvertierprogramm gefunden.</translation>
    </message>
    <message>
        <source>How the converter ended could not be seen, so its MP4 file is not trusted.</source>
        <translation>Wie das Konvertierprogramm endete, war nicht zu erkennen; seiner MP4-Datei wird daher nicht vertraut.</translation>
    </message>
    <message>
        <source>%1 was not saved: the program was ending.</source>
        <translation>%1 wurde nicht gespeichert: Das Programm wurde gerade beendet.</translation>
    </message>
    <message>
        <source>No bitrate could be read from it. %1.</source>
        <translation>Es konnte keine Bitrate daraus gelesen werden. %1.</translation>
    </message>
    <message>
        <source>No bitrate could be read from it: the converter gives &quot;%1&quot;.</source>
        <translation>Es konnte keine Bitrate daraus gelesen werden: Das Konvertierprogramm meldet &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>%1; the converter failed on it: %2</source>
        <translation>%1; das Konvertierprogramm ist daran gescheitert: %2</translation>
    </message>
    <message>
        <source>%1 belongs to another user, and its folder lets only the owner replace it.</source>
        <translation>%1 gehört einem anderen Benutzer, und ihr Ordner lässt nur den Eigentümer sie ersetzen.</translation>
    </message>
    <message>
        <source>Not started: the file system of %1 is full.</source>
        <translation>Nicht begonnen: Das Dateisystem von %1 ist voll.</translation>
    </message>
</context>
<context>
    <name>ConversionRules</name>
    <message>
        <source>Stopped.</source>
        <translation>Angehalten.</translation>
    </message>
    <message>
        <source>Done.</source>
        <translation>Fertig.</translation>
    </message>
    <message>
        <source>Could not read bitrate in files: </source>
        <translation>Die Bitrate folgender Dateien konnte nicht gelesen werden: </translation>
    </message>
    <message>
        <source>Could not convert files: </source>
        <translation>Folgende Dateien konnten nicht umgewandelt werden: </translation>
    </message>
    <message>
        <source>Converted only in part (their MP4 files are shorter than the sources): </source>
        <translation>Nur teilweise umgewandelt (ihre MP4-Dateien sind kürzer als die Quellen): </translation>
    </message>
    <message>
        <source>Not converted because of the stop: </source>
        <translation>Wegen des Anhaltens nicht umgewandelt: </translation>
    </message>
    <message>
        <source>Please check if they are common standard AVI files. Help (F1) says what to do about a listed file.</source>
        <translation>Bitte prüfen Sie, ob es gewöhnliche AVI-Dateien sind. Hilfe (F1) sagt, was bei einer aufgeführten Datei zu tun ist.</translation>
    </message>
    <message>
        <source>Converted: %1. In part: %2. Not converted: %3.</source>
        <translation>Umgewandelt: %1. Teilweise: %2. Nicht umgewandelt: %3.</translation>
    </message>
    <message>
        <source>Skipped as converted before: %1.</source>
        <translation>Übersprungen, schon umgewandelt: %1.</translation>
    </message>
    <message>
        <source>The MP4 files are in %1</source>
        <translation>Die MP4-Dateien liegen in %1</translation>
    </message>
    <message>
        <source>The MP4 files are beside their sources.</source>
        <translation>Die MP4-Dateien liegen neben ihren Quellen.</translation>
    </message>
</context>
<context>
    <name>ConversionRun</name>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>No files added.</source>
        <translation>Keine Dateien hinzugefügt.</translation>
    </message>
    <message>
        <source>Folder does not exist. Please select another folder.</source>
        <translation>Der Ordner existiert nicht. Bitte wählen Sie einen anderen Ordner.</translation>
    </message>
    <message>
        <source>The file system of %1 is full. Free some space there and choose Retry: the files that failed for it are converted again and the files waiting for it go on. Stop leaves them unconverted. Files for other places go on meanwhile.</source>
        <translation>Das Dateisystem von %1 ist voll. Geben Sie dort Speicherplatz frei und wählen Sie „Wiederholen“: Die Dateien, die daran gescheitert sind, werden erneut umgewandelt, und die Dateien, die darauf warten, kommen an die Reihe. „Anhalten“ lässt sie unumgewandelt. Dateien für andere Orte werden währenddessen weiter umgewandelt.</translation>
    </message>
</context>
<context>
    <name>DesktopTrash</name>
    <message>
        <source>The trash folder %1 cannot be made</source>
        <translation>Der Papierkorb-Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>%1 is a link or no folder, so it is no trash to use</source>
        <translation>%1 ist eine Verknüpfung oder kein Ordner und taugt daher nicht als Papierkorb</translation>
    </message>
    <message>
        <source>The trash folder %1 cannot be opened</source>
        <translation>Der Papierkorb-Ordner %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The trash folder %1 is not this user&apos;s alone, so it is not used</source>
        <translation>Der Papierkorb-Ordner %1 gehört nicht diesem Benutzer allein und wird daher nicht verwendet</translation>
    </message>
    <message>
        <source>%1 names no file</source>
        <translation>%1 bezeichnet keine Datei</translation>
    </message>
    <message>
        <source>%1 is a link or no regular file</source>
        <translation>%1 ist eine Verknüpfung oder keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>There is no usable trash on its file system: %1</source>
        <translation>Auf ihrem Dateisystem gibt es keinen nutzbaren Papierkorb: %1</translation>
    </message>
    <message>
        <source>The trash %1 is on another file system, and the file is never copied there</source>
        <translation>Der Papierkorb %1 liegt auf einem anderen Dateisystem, und die Datei wird niemals dorthin kopiert</translation>
    </message>
    <message>
        <source>Its record in the trash cannot be written</source>
        <translation>Ihr Eintrag im Papierkorb kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>It cannot be moved to the trash</source>
        <translation>Sie kann nicht in den Papierkorb verschoben werden</translation>
    </message>
    <message>
        <source>It was changed after it was checked</source>
        <translation>Sie wurde nach der Prüfung verändert</translation>
    </message>
    <message>
        <source>The trash %1 holds too many files of this name</source>
        <translation>Der Papierkorb %1 enthält zu viele Dateien dieses Namens</translation>
    </message>
</context>
<context>
    <name>Dialogs</name>
    <message>
        <source>No program could be started to open %1.</source>
        <translation>Es konnte kein Programm gestartet werden, das %1 öffnet.</translation>
    </message>
</context>
<context>
    <name>ErrorReport</name>
    <message>
        <source>Application Error</source>
        <translation>Anwendungsfehler</translation>
    </message>
    <message>
        <source>starting the program</source>
        <translation>Start des Programms</translation>
    </message>
    <message>
        <source>Add AVI File(s)</source>
        <translation>AVI-Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Konvertierung starten</translation>
    </message>
    <message>
        <source>Add All AVI File(s) In Folder</source>
        <translation>Alle AVI-Dateien im Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>choosing the output folder</source>
        <translation>Wahl des Ausgabeordners</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>dropping files on the list</source>
        <translation>Ablegen von Dateien auf der Liste</translation>
    </message>
    <message>
        <source>choosing where results go</source>
        <translation>Wahl des Speicherorts</translation>
    </message>
    <message>
        <source>typing the output folder</source>
        <translation>Eingabe des Ausgabeordners</translation>
    </message>
    <message>
        <source>moving the quality slider</source>
        <translation>Verschieben des Qualitätsreglers</translation>
    </message>
    <message>
        <source>looking through the subfolders of a folder</source>
        <translation>Durchsuchen der Unterordner eines Ordners</translation>
    </message>
    <message>
        <source>reading the bitrate of a file</source>
        <translation>Lesen der Bitrate einer Datei</translation>
    </message>
    <message>
        <source>converting from the command line</source>
        <translation>Umwandeln über die Befehlszeile</translation>
    </message>
    <message>
        <source>Where: %1 %2, %3, step %4</source>
        <translation>Wo: %1 %2, %3, Schritt %4</translation>
    </message>
    <message>
        <source>What to do: press OK, and Clipwend goes on with its next step. Should this happen again, Ctrl+C copies this message for a report of the problem; Help (F1) opens the user guide.</source>
        <translation>Was tun: Drücken Sie OK, dann macht Clipwend mit dem nächsten Schritt weiter. Tritt dies wieder auf, kopiert Strg+C diese Meldung für einen Fehlerbericht; Hilfe (F1) öffnet das Benutzerhandbuch.</translation>
    </message>
    <message>
        <source>Skip files already converted</source>
        <translation>Bereits umgewandelte Dateien überspringen</translation>
    </message>
    <message>
        <source>choosing how many files are converted at once</source>
        <translation>Wahl, wie viele Dateien gleichzeitig umgewandelt werden</translation>
    </message>
    <message>
        <source>Move converted AVI files to the trash</source>
        <translation>Umgewandelte AVI-Dateien in den Papierkorb verschieben</translation>
    </message>
</context>
<context>
    <name>Failure</name>
    <message>
        <source>Out of memory</source>
        <translation>Nicht genügend Speicher</translation>
    </message>
    <message>
        <source>Overflow</source>
        <translation>Überlauf</translation>
    </message>
    <message>
        <source>Type mismatch</source>
        <translation>Typen unverträglich</translation>
    </message>
    <message>
        <source>Invalid property value</source>
        <translation>Ungültiger Eigenschaftswert</translation>
    </message>
    <message>
        <source>Invalid procedure call or argument</source>
        <translation>Unzulässiger Prozeduraufruf oder ungültiges Argument</translation>
    </message>
</context>
<context>
    <name>FileDialogAdd</name>
    <message>
        <source>Add File(s) - Hold Ctrl or Shift to select multiple files</source>
        <translation>Datei(en) hinzufügen – mit Strg oder Umschalt mehrere Dateien auswählen</translation>
    </message>
    <message>
        <source>AVI Files (*.avi)</source>
        <translation>AVI-Dateien (*.avi)</translation>
    </message>
    <message>
        <source>You&apos;ve selected too many files to add.<byte value="xd"/><byte value="xd"/>Please try adding via the &quot;Add All&quot; button.</source>
        <translation>Sie haben zu viele Dateien zum Hinzufügen ausgewählt.<byte value="xd"/><byte value="xd"/>Bitte fügen Sie sie über die Schaltfläche „Alle AVI-Dateien im Ordner hinzufügen“ hinzu.</translation>
    </message>
</context>
<context>
    <name>FileListModel</name>
    <message>
        <source>AVI File(s)</source>
        <translation>AVI-Datei(en)</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Status</translation>
    </message>
</context>
<context>
    <name>FileListView</name>
    <message>
        <source>Open Containing Folder</source>
        <translation>Übergeordneten Ordner öffnen</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Abspielen</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
</context>
<context>
    <name>FolderWalk</name>
    <message>
        <source>File not found: %1</source>
        <translation>Datei nicht gefunden: %1</translation>
    </message>
    <message>
        <source>Please select folder:</source>
        <translation>Bitte Ordner auswählen:</translation>
    </message>
</context>
<context>
    <name>Help</name>
    <message>
        <source>The user guide is missing: there is no %1. Installing Clipwend again brings it back.</source>
        <translation>Das Benutzerhandbuch fehlt: %1 gibt es nicht. Eine erneute Installation von Clipwend bringt es zurück.</translation>
    </message>
</context>
<context>
    <name>JobLimits</name>
    <message>
        <source>Only %1 of the %2 jobs fit in the limit of %3 open files (ulimit -n); converting with %1.</source>
        <translation>Nur %1 der %2 Aufträge passen in die Grenze von %3 offenen Dateien (ulimit -n); es wird mit %1 umgewandelt.</translation>
    </message>
    <message>
        <source>The limit of %1 open files (ulimit -n) leaves no room to convert it.</source>
        <translation>Die Grenze von %1 offenen Dateien (ulimit -n) lässt keinen Platz, um sie umzuwandeln.</translation>
    </message>
    <message>
        <source>No thread could be started to convert it (the limit of processes or memory is reached).</source>
        <translation>Es konnte kein Thread gestartet werden, um sie umzuwandeln (die Grenze für Prozesse oder Speicher ist erreicht).</translation>
    </message>
</context>
<context>
    <name>KeptList</name>
    <message>
        <source>Could not create the folder of %1</source>
        <translation>Der Ordner von %1 konnte nicht angelegt werden</translation>
    </message>
    <message>
        <source>The file was not found.</source>
        <translation>Die Datei wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>The file list could not be kept: %1</source>
        <translation>Die Dateiliste konnte nicht aufbewahrt werden: %1</translation>
    </message>
    <message>
        <source>The file list kept from the last time could not be read whole. The files that could be read are listed again; the list as it was is kept as
%1</source>
        <translation>Die vom letzten Mal aufbewahrte Dateiliste konnte nicht vollständig gelesen werden. Die lesbaren Dateien sind wieder aufgelistet; die Liste, wie sie war, ist aufbewahrt als
%1</translation>
    </message>
    <message>
        <source>%1 is damaged and could not be kept aside</source>
        <translation>%1 ist beschädigt und konnte nicht beiseitegelegt werden</translation>
    </message>
    <message>
        <source>A damaged file list was kept as %1</source>
        <translation>Eine beschädigte Dateiliste wurde aufbewahrt als %1</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>AVI files to convert</source>
        <translation>Zu konvertierende AVI-Dateien</translation>
    </message>
    <message>
        <source>Add AVI File(s)</source>
        <translation>AVI-Datei(en) hinzufügen</translation>
    </message>
    <message>
        <source>Adds AVI files chosen in a file dialog (%1)</source>
        <translation>Fügt AVI-Dateien aus einem Dateidialog hinzu (%1)</translation>
    </message>
    <message>
        <source>Add All AVI File(s) In Folder</source>
        <translation>Alle AVI-Dateien im Ordner hinzufügen</translation>
    </message>
    <message>
        <source>Clear List</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Load Sample/Example Files</source>
        <translation>Beispieldateien laden</translation>
    </message>
    <message>
        <source>MP4 Quality</source>
        <translation>MP4-Qualität</translation>
    </message>
    <message>
        <source>MP4 quality</source>
        <translation>MP4-Qualität</translation>
    </message>
    <message>
        <source>Min</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>Max</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>Save Option</source>
        <translation>Speicherort</translation>
    </message>
    <message>
        <source>Save results to this folder:</source>
        <translation>In diesem Ordner speichern:</translation>
    </message>
    <message>
        <source>Folder for the results</source>
        <translation>Ordner für die Ergebnisse</translation>
    </message>
    <message>
        <source>Output folder</source>
        <translation>Ausgabeordner</translation>
    </message>
    <message>
        <source>The folder the MP4 files are saved in</source>
        <translation>Der Ordner, in dem die MP4-Dateien gespeichert werden</translation>
    </message>
    <message>
        <source>Choose output folder</source>
        <translation>Ausgabeordner wählen</translation>
    </message>
    <message>
        <source>Save results in folder of original file</source>
        <translation>Im Ordner der Originaldatei speichern</translation>
    </message>
    <message>
        <source>Start Converting</source>
        <translation>Konvertierung starten</translation>
    </message>
    <message>
        <source>Converts every file in the list to MP4 (%1)</source>
        <translation>Konvertiert jede Datei der Liste in MP4 (%1)</translation>
    </message>
    <message>
        <source>Conversion progress</source>
        <translation>Fortschritt der Konvertierung</translation>
    </message>
    <message>
        <source>Progress Bar</source>
        <translation>Fortschrittsanzeige</translation>
    </message>
    <message>
        <source>%1%</source>
        <extracomment>The quality slider&apos;s value in percent</extracomment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>Stop Converting</source>
        <translation>Umwandlung anhalten</translation>
    </message>
    <message>
        <source>Converting videos to MP4</source>
        <translation>Videos werden in MP4 umgewandelt</translation>
    </message>
    <message>
        <source>Stop converting? The file in work gets no MP4; the MP4s finished so far stay.</source>
        <translation>Umwandlung anhalten? Die Datei in Arbeit erhält keine MP4-Datei; die bisher fertigen MP4-Dateien bleiben erhalten.</translation>
    </message>
    <message>
        <source>Conversion stopped</source>
        <translation>Umwandlung angehalten</translation>
    </message>
    <message>
        <source>Conversion done</source>
        <translation>Umwandlung fertig</translation>
    </message>
    <message>
        <source>Asks whether to stop converting (%1)</source>
        <translation>Fragt, ob die Umwandlung angehalten werden soll (%1)</translation>
    </message>
    <message>
        <source>Opens the user guide (%1)</source>
        <translation>Öffnet das Benutzerhandbuch (%1)</translation>
    </message>
    <message>
        <source>Every file in the list is converted already. Convert them all again?</source>
        <translation>Alle Dateien der Liste sind bereits umgewandelt. Alle erneut umwandeln?</translation>
    </message>
    <message>
        <source>Skip files already converted</source>
        <translation>Bereits umgewandelte Dateien überspringen</translation>
    </message>
    <message>
        <source>Leaves alone a file whose own complete MP4 is there from an earlier run</source>
        <translation>Lässt eine Datei aus, deren eigene vollständige MP4-Datei von einem früheren Lauf vorhanden ist</translation>
    </message>
    <message>
        <source>Files at once:</source>
        <translation>Dateien gleichzeitig:</translation>
    </message>
    <message>
        <source>Files at once</source>
        <translation>Dateien gleichzeitig</translation>
    </message>
    <message>
        <source>How many files are converted at the same time; 1 converts them one after the other</source>
        <translation>Wie viele Dateien gleichzeitig umgewandelt werden; 1 wandelt sie nacheinander um</translation>
    </message>
    <message>
        <source>Stop converting? The MP4s finished so far stay.</source>
        <translation>Umwandlung anhalten? Die bisher fertigen MP4-Dateien bleiben erhalten.</translation>
    </message>
    <message>
        <source>Stop converting? The %1 files in work get no MP4; the MP4s finished so far stay.</source>
        <translation>Umwandlung anhalten? Die %1 Dateien in Arbeit erhalten keine MP4-Datei; die bisher fertigen MP4-Dateien bleiben erhalten.</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Wird angehalten…</translation>
    </message>
    <message>
        <source>Ends the files in work and removes their unfinished files</source>
        <translation>Beendet die Dateien in Arbeit und entfernt ihre unfertigen Dateien</translation>
    </message>
    <message>
        <source>Drag and drop files or folders here. Double-click a file to remove it. Point at a file to read its full name and how it fared; right-click it to open its folder or play its MP4.</source>
        <translation>Dateien oder Ordner hierher ziehen und ablegen. Doppelklick auf eine Datei entfernt sie. Zeigen Sie auf eine Datei, um ihren vollen Namen und ihr Ergebnis zu lesen; ein Rechtsklick öffnet ihren Ordner oder spielt ihre MP4-Datei ab.</translation>
    </message>
    <message>
        <source>1 file</source>
        <extracomment>The line under the file list; &quot;·&quot; separates its parts</extracomment>
        <translation>1 Datei</translation>
    </message>
    <message>
        <source>%1 files</source>
        <translation>%1 Dateien</translation>
    </message>
    <message>
        <source>about %1 of MP4s</source>
        <translation>etwa %1 an MP4-Dateien</translation>
    </message>
    <message>
        <source>%1 free in %2</source>
        <translation>%1 frei in %2</translation>
    </message>
    <message>
        <source>%1 more file systems</source>
        <translation>%1 weitere Dateisysteme</translation>
    </message>
    <message>
        <source>The MP4 files need about %1, but %2 has only %3 free.</source>
        <translation>Die MP4-Dateien brauchen etwa %1, aber in %2 sind nur %3 frei.</translation>
    </message>
    <message>
        <source>The MP4 files will not fit on every file system they go to:</source>
        <translation>Die MP4-Dateien passen nicht auf alle Dateisysteme, auf die sie geschrieben werden:</translation>
    </message>
    <message>
        <source>about %1 in %2, which has only %3 free</source>
        <translation>etwa %1 in %2, wo nur %3 frei sind</translation>
    </message>
    <message>
        <source>Convert anyway?</source>
        <translation>Trotzdem umwandeln?</translation>
    </message>
    <message>
        <source>Quality of the MP4 files in percent, from 1 to 100: each MP4 gets this share of its source&apos;s bitrate, and so about this share of its size</source>
        <translation>Qualität der MP4-Dateien in Prozent, von 1 bis 100: Jede MP4-Datei erhält diesen Anteil an der Bitrate ihrer Quelle und damit etwa diesen Anteil an deren Größe</translation>
    </message>
    <message>
        <source>Size of the MP4 files</source>
        <translation>Größe der MP4-Dateien</translation>
    </message>
    <message>
        <source>What the MP4 files of the listed files will take, estimated from each file&apos;s size and length and the quality, and the free space where they go. A file whose length cannot be read counts at its own size.</source>
        <translation>Wie viel Platz die MP4-Dateien der aufgelisteten Dateien belegen werden, geschätzt aus Größe und Länge jeder Datei und der Qualität, und der freie Platz dort, wo sie gespeichert werden. Eine Datei, deren Länge sich nicht lesen lässt, zählt mit ihrer eigenen Größe.</translation>
    </message>
    <message>
        <source>The AVI file stays where it is. %1</source>
        <translation>Die AVI-Datei bleibt, wo sie ist. %1</translation>
    </message>
    <message>
        <source>Move converted AVI files to the trash</source>
        <translation>Umgewandelte AVI-Dateien in den Papierkorb verschieben</translation>
    </message>
    <message>
        <source>Moves each AVI file to the desktop&apos;s trash once its MP4 is proven complete; the file manager&apos;s Restore puts it back</source>
        <translation>Verschiebt jede AVI-Datei in den Papierkorb der Arbeitsumgebung, sobald ihre MP4 als vollständig erwiesen ist; „Wiederherstellen“ im Dateimanager legt sie zurück</translation>
    </message>
</context>
<context>
    <name>OutputLayout</name>
    <message>
        <source>The folder %1 cannot be made</source>
        <translation>Der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>The folder %1 cannot be opened</source>
        <translation>Der Ordner %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The output folder %1 cannot be opened</source>
        <translation>Der Ausgabeordner %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The folder %1 is a symbolic link, which is not followed.</source>
        <translation>Der Ordner %1 ist ein symbolischer Link, dem nicht gefolgt wird.</translation>
    </message>
</context>
<context>
    <name>OutputOptions</name>
    <message>
        <source>Move each AVI file to the trash once it is converted?

An AVI file goes to the desktop&apos;s trash only when its MP4 is proven complete and as long as the AVI, and the AVI is unchanged since it was converted. Files converted in part, failed or stopped stay where they are. The space comes free when the trash is emptied; until then the file manager&apos;s Restore puts an AVI file back.</source>
        <translation>Jede AVI-Datei nach dem Umwandeln in den Papierkorb verschieben?

Eine AVI-Datei kommt nur dann in den Papierkorb der Arbeitsumgebung, wenn ihre MP4-Datei als vollständig und so lang wie die AVI-Datei erwiesen ist und die AVI-Datei seit dem Umwandeln unverändert ist. Teilweise umgewandelte, fehlgeschlagene und angehaltene Dateien bleiben, wo sie sind. Der Platz wird frei, sobald der Papierkorb geleert wird; bis dahin legt „Wiederherstellen“ im Dateimanager eine AVI-Datei zurück.</translation>
    </message>
</context>
<context>
    <name>QtDialogs</name>
    <message>
        <source>Open Folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
</context>
<context>
    <name>RowState</name>
    <message>
        <source>Waiting</source>
        <translation>Wartet</translation>
    </message>
    <message>
        <source>Converting %1 %</source>
        <translation>Umwandlung %1 %</translation>
    </message>
    <message>
        <source>Converted</source>
        <translation>Umgewandelt</translation>
    </message>
    <message>
        <source>Converted in part</source>
        <translation>Teilweise umgewandelt</translation>
    </message>
    <message>
        <source>Could not be read</source>
        <translation>Nicht lesbar</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Fehlgeschlagen</translation>
    </message>
    <message>
        <source>Skipped</source>
        <translation>Übersprungen</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>Fehlt</translation>
    </message>
    <message>
        <source>MP4: %1</source>
        <translation>MP4: %1</translation>
    </message>
    <message>
        <source>Converted: %1, AVI in the trash</source>
        <translation>Umgewandelt: %1, AVI im Papierkorb</translation>
    </message>
    <message>
        <source>Skipped: %1, AVI in the trash</source>
        <translation>Übersprungen: %1, AVI im Papierkorb</translation>
    </message>
</context>
<context>
    <name>RunProgress</name>
    <message>
        <source>%1 %</source>
        <extracomment>How far a file in work has come</extracomment>
        <translation>%1 %</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <extracomment>How many files of the run are begun, e.g. &quot;3 of 20&quot;</extracomment>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 left</source>
        <extracomment>The time the run still takes, e.g. &quot;1:10 left&quot;</extracomment>
        <translation>noch %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>The file in work and how far the run has come</extracomment>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>Samples</name>
    <message>
        <source>Would you like this software to open the folder where these sample files are stored (so that you can view them before working with them)?</source>
        <translation>Soll das Programm den Ordner öffnen, in dem die Beispieldateien liegen (damit Sie sie ansehen können, bevor Sie mit ihnen arbeiten)?</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>Could not write the setting &quot;%1&quot; to %2, so your choices are not kept for the next start. Settings that cannot be written later are not reported again.</source>
        <translation>Die Einstellung „%1“ konnte nicht in %2 geschrieben werden, daher bleiben Ihre Einstellungen nicht bis zum nächsten Start erhalten. Weitere Einstellungen, die nicht geschrieben werden können, werden nicht mehr gemeldet.</translation>
    </message>
</context>
<context>
    <name>SourceTrash</name>
    <message>
        <source>It was not opened, so nothing proves what was converted.</source>
        <translation>Sie wurde nicht geöffnet, also belegt nichts, was umgewandelt wurde.</translation>
    </message>
    <message>
        <source>Its name is a link: the link and its file stay where they are.</source>
        <translation>Ihr Name ist eine Verknüpfung: Die Verknüpfung und ihre Datei bleiben, wo sie sind.</translation>
    </message>
    <message>
        <source>It was changed after it was converted.</source>
        <translation>Sie wurde nach dem Umwandeln verändert.</translation>
    </message>
    <message>
        <source>Its MP4 %1 is no longer its complete result.</source>
        <translation>Ihre MP4 %1 ist nicht mehr ihr vollständiges Ergebnis.</translation>
    </message>
    <message>
        <source>AVI files moved to the trash: %1 (%2); the space comes free when the trash is emptied.</source>
        <translation>In den Papierkorb verschobene AVI-Dateien: %1 (%2); der Platz wird frei, sobald der Papierkorb geleert wird.</translation>
    </message>
    <message>
        <source>AVI files that stay where they are: %1; their rows say why.</source>
        <translation>AVI-Dateien, die bleiben, wo sie sind: %1; ihre Zeilen sagen, warum.</translation>
    </message>
</context>
<context>
    <name>StopSignals</name>
    <message>
        <source>%1 cannot be caught (%2); stopped that way, Clipwend leaves its converters running and their unfinished files behind.</source>
        <translation>Abfangen von %1 nicht möglich (%2); so beendet, lässt Clipwend seine Konverter weiterlaufen und ihre unfertigen Dateien zurück.</translation>
    </message>
    <message>
        <source>SIGTERM, SIGHUP, SIGINT and SIGQUIT</source>
        <translation>SIGTERM, SIGHUP, SIGINT und SIGQUIT</translation>
    </message>
</context>
</TS>
