#pragma once
// Control identifiers of the program's windows. The GUI tests drive the
// windows through these, so they are part of the program's contract.

namespace kestrine::ids {

// Start form (Form1).
inline constexpr int kStartCommand1 = 1101;  // "Start"
inline constexpr int kStartCommand2 = 1102;  // "Update"
inline constexpr int kStartCommand3 = 1103;  // "Exit"
inline constexpr int kStartLabel1 = 1111;    // instructions
inline constexpr int kStartLabel2 = 1112;    // by-line
inline constexpr int kStartLabel3 = 1113;    // program version

// Report form (Form2), top to bottom.
inline constexpr int kReportLabel1 = 1201;        // instructions
inline constexpr int kReportPicScanned = 1202;    // status line: items scanned
inline constexpr int kReportPicDo = 1203;         // status line: what is being scanned
inline constexpr int kReportText2 = 1204;         // the report box
inline constexpr int kReportProgressBar1 = 1205;  // progress of the file sweep
inline constexpr int kReportCommand1 = 1211;      // "OK"
inline constexpr int kReportCommand2 = 1212;      // "Exit"
inline constexpr int kReportCommand3 = 1213;      // "Abort Scan", in the place of OK
inline constexpr int kReportCommand4 = 1214;      // "Save Log..."
inline constexpr int kReportMenuAbout = 1221;     // File > About (mnuAbout)
inline constexpr int kReportMenuExit = 1222;      // File > Exit (mnuExit)
inline constexpr int kReportMenuRestore = 1223;   // File > "Restore Backups..."
inline constexpr int kReportMenuOpenLogs = 1224;  // File > "Open Logs Folder"
inline constexpr int kReportMenuCheck = 1225;     // File > "Check Without Removing"

// About form (Form3).
inline constexpr int kAboutLabel1 = 1301;    // donation request
inline constexpr int kAboutLabel2 = 1302;    // "By " and the nickname
inline constexpr int kAboutLabel3 = 1303;    // "v 3.0"
inline constexpr int kAboutLabel4 = 1304;    // "Any errors and comments please send to:"
inline constexpr int kAboutLabel5 = 1305;    // link: homepage
inline constexpr int kAboutLabel6 = 1306;    // contact address
inline constexpr int kAboutLabel7 = 1307;    // "My Name : " and the name
inline constexpr int kAboutLabel8 = 1308;    // link: forums
inline constexpr int kAboutImage1 = 1311;    // the program's icon
inline constexpr int kAboutPicture1 = 1312;  // donation button
inline constexpr int kAboutCommand1 = 1321;  // "Exit", shown or hidden by the report form
inline constexpr int kAboutCommand2 = 1322;  // "Credits"

// Stream scan form (Form5).
inline constexpr int kStreamLabel1 = 1501;        // "Currently Scanning File :"
inline constexpr int kStreamLabel2 = 1502;        // "Last bad data stream found :"
inline constexpr int kStreamLabel3 = 1503;        // the last stream recorded, "None" at first
inline constexpr int kStreamPicScanning = 1504;   // the file being examined
inline constexpr int kStreamProgressBar1 = 1505;  // one step for every file examined

// Update form (Form4).
inline constexpr int kUpdateLabel4 = 1401;         // heading
inline constexpr int kUpdateLabel1 = 1402;         // caption of the current number
inline constexpr int kUpdateLblCurVersion = 1403;  // the current list number
inline constexpr int kUpdateLabel2 = 1404;         // caption of the available number
inline constexpr int kUpdateLblNewVersion = 1405;  // the available list number
inline constexpr int kUpdateLabel3 = 1406;         // caption of the status
inline constexpr int kUpdateLblStatus = 1407;      // status text
inline constexpr int kUpdateImage1 = 1411;         // the program's icon
inline constexpr int kUpdateLine1 = 1412;
inline constexpr int kUpdateLine2 = 1413;
inline constexpr int kUpdateCommand1 = 1421;       // "Check For Update"
inline constexpr int kUpdateCommand2 = 1422;       // "Download Update"

// Restore dialogue ("Restore Backups").
inline constexpr int kRestoreLabel = 1601;    // what to do, or that there is nothing
inline constexpr int kRestoreList = 1602;     // the backup folders, newest first, with their item counts
inline constexpr int kRestoreCommand1 = 1611; // "Restore"
inline constexpr int kRestoreCommand2 = 1612; // "Close"
inline constexpr int kRestoreOutcome = 1621;  // each item's outcome

// Findings window ("Kestrine Findings"), after File > Check Without Removing.
inline constexpr int kFindingsLabel = 1701;     // what to do
inline constexpr int kFindingsList = 1702;      // the findings by group, each with a tick box
inline constexpr int kFindingsCommand1 = 1711;  // "Remove Selected"
inline constexpr int kFindingsCommand2 = 1712;  // "Close"

}  // namespace kestrine::ids
