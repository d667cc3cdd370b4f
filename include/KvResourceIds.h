// Resource ids of the program's own pictures, the named constants of the
// library header "Kv.ch". The pictures are drawn by resources/generator and compiled in
// (library kv_resources); look them up with rt::FindResource. Plain constants only.
#pragma once

// ---- Icon groups (32 x 32, 16 colours; ICON_FACTORY also 16 x 16) ----
constexpr int ICON_FACTORY = 10000;  // main window icon
constexpr int ICON_FOLDER = 10001;
constexpr int ICON_FOLDER_OPEN = 10002;
constexpr int ICON_FOLDER_MARKED = 10003;
constexpr int ICON_TREE = 10005;
constexpr int ICON_CLIPBOARD = 10006;
constexpr int ICON_FILECABINET = 10007;
constexpr int ICON_PRINTER = 10008;
constexpr int ICON_CALCULATOR = 10009;
constexpr int ICON_FLOPPY = 10011;
constexpr int ICON_FLOPPY_OPEN = 10012;
constexpr int ICON_FLOPPY_MARKED = 10013;
constexpr int ICON_DESTROY = 10019;
constexpr int ICON_CDROM = 10021;
constexpr int ICON_CDROM_OPEN = 10022;
constexpr int ICON_CDROM_MARKED = 10023;
constexpr int ICON_NETDRIVE = 10031;
constexpr int ICON_NETDRIVE_OPEN = 10032;
constexpr int ICON_NETDRIVE_MARKED = 10033;
constexpr int ICON_HARDDISK = 10041;
constexpr int ICON_HARDDISK_OPEN = 10042;
constexpr int ICON_HARDDISK_MARKED = 10043;
constexpr int ICON_COMPUTER = 10051;
constexpr int ICON_BLANK = 10052;  // fully transparent

// The icon gallery's own set (ids the catalogue leaves unnamed; names are ours).
constexpr int ICON_GLOBE = 10015;
constexpr int ICON_ENVELOPE = 10016;
constexpr int ICON_MAGNIFIER = 10017;
constexpr int ICON_CLOCK = 10018;
constexpr int ICON_DOCUMENT = 10071;
constexpr int ICON_SPREADSHEET = 10072;
constexpr int ICON_PICTURE = 10073;
constexpr int ICON_MUSIC = 10074;
constexpr int ICON_DATABASE = 10075;
constexpr int ICON_ARCHIVE = 10076;
constexpr int ICON_PENCIL = 10081;
constexpr int ICON_PALETTE = 10082;
constexpr int ICON_WRENCH = 10083;
constexpr int ICON_HAMMER = 10084;
constexpr int ICON_GEAR = 10085;
constexpr int ICON_LIGHTBULB = 10086;
constexpr int ICON_TRASH = 10089;
constexpr int ICON_CALENDAR = 10091;
constexpr int ICON_BELL = 10092;
constexpr int ICON_STAR = 10093;
constexpr int ICON_HOUSE = 10094;
constexpr int ICON_PADLOCK = 10095;
constexpr int ICON_KEY = 10096;
constexpr int ICON_BOOK = 10099;

// ---- Bitmaps (24 bits per pixel; BITMAP_SKY 8 bits with 65 colours) ----
// Their bottom-left pixel is the background (key) colour, RGB 192, 192, 192.
constexpr int BITMAP_FACTORY = 11001;      // 32 x 32
constexpr int BITMAP_SKY = 11002;          // 640 x 480
constexpr int BITMAP_CALCULATOR = 11011;   // 22 x 32
constexpr int BITMAP_PRINTER = 11012;      // 32 x 33
constexpr int BITMAP_FILECABINET = 11013;  // 32 x 33
constexpr int BITMAP_CLIPBOARD = 11014;    // 32 x 33
constexpr int BITMAP_TREE = 11021;         // 23 x 30
constexpr int BITMAP_DESTROY = 11031;      // 32 x 33

// ---- System icons (the runtime's, 1 to 39, 32 x 32; KV_INFO and friends in Kv.h) ----
//  1 arrow        2 text I-beam   3 wait          4 crosshair     5 move
//  6 size NW-SE   7 size NE-SW    8 size W-E      9 size N-S     10 application
// 11 information 12 question     13 error        14 warning      15 success
// 16 shield      17 stop         18 not allowed  19 file         20 folder
// 21 files       22 program      23 hard disk    24 disc         25 network
// 26 printer     27 computer     28 wastebasket  29 search       30 home
// 31 mail        32 clock        33 calendar     34 lock         35 key
// 36 favourite   37 settings     38 user         39 power
