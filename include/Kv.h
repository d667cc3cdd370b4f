// KvLib: named constants of the library and of the runtime it stands on.
// Plain constants only, so any program can include it.
#pragma once

// Events
constexpr int EVENT_LOOPDONE = 1048577;
constexpr int EVENT_KEYBOARD = 1048580;
constexpr int EVENT_LBCLICK = 1048589;
constexpr int EVENT_MOTION = 1048598;
constexpr int EVENT_ACTIVATE = 1048609;
constexpr int EVENT_CLOSE = 1048632;
constexpr int EVENT_USER = 134217728;
// Events of the runtime's own input and notifications
constexpr int EVENT_LBDOWN = 1048587;
constexpr int EVENT_LBUP = 1048588;
constexpr int EVENT_RBDOWN = 1048590;
constexpr int EVENT_RBUP = 1048591;
constexpr int EVENT_RBCLICK = 1048592;
constexpr int EVENT_LBDBLCLICK = 1048593;
constexpr int EVENT_WHEEL = 1048599;
constexpr int EVENT_SETINPUTFOCUS = 1048603;
constexpr int EVENT_KILLINPUTFOCUS = 1048604;
constexpr int EVENT_MENUSELECT = 1048610;
constexpr int EVENT_ITEMMARKED = 1048612;
constexpr int EVENT_ITEMSELECTED = 1048613;
constexpr int EVENT_ITEMEXPANDED = 1048614;
constexpr int EVENT_ITEMCOLLAPSED = 1048615;
constexpr int EVENT_RESIZE = 1048619;
constexpr int EVENT_PAINT = 1048626;  // notifications a tooltip passes over
// Control notifications of the runtime's own
constexpr int EVENT_SELECTED = 1048611;  // check box, radio button: mp1 the new state
constexpr int EVENT_ENDSPIN = 1048616;   // spin button: mp1 the value
constexpr int EVENT_BRWSCROLL = 1048617; // browse: scroll bar action (mp1) and value (mp2)

// Keys: a character is its code; other keys are 65536 + the virtual-key code.
constexpr int KEY_TAB = 9;
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int KEY_SPACE = 32;
constexpr int KEY_BACKSPACE = 8;
constexpr int KEY_PGUP = 65569;
constexpr int KEY_PGDN = 65570;
constexpr int KEY_END = 65571;
constexpr int KEY_HOME = 65572;
constexpr int KEY_LEFT = 65573;
constexpr int KEY_UP = 65574;
constexpr int KEY_RIGHT = 65575;
constexpr int KEY_DOWN = 65576;
constexpr int KEY_INS = 65581;
constexpr int KEY_DEL = 65582;
constexpr int KEY_F1 = 65648;
constexpr int KEY_SHIFT_FLAG = 131072;
constexpr int KEY_CTRL_FLAG = 262144;
constexpr int KEY_ALT_FLAG = 524288;
constexpr int KEY_CTRL_ALT_E = 852037;

// Presentation parameters
constexpr int XBP_PP_FGCLR = 2;
constexpr int XBP_PP_BGCLR = 4;
constexpr int XBP_PP_COMPOUNDNAME = 15;

// Palette colours
constexpr int GRA_CLR_WHITE = 0;
constexpr int GRA_CLR_BLACK = 1;
constexpr int GRA_CLR_BLUE = 2;
constexpr int GRA_CLR_RED = 3;
constexpr int GRA_CLR_PINK = 4;
constexpr int GRA_CLR_GREEN = 5;
constexpr int GRA_CLR_CYAN = 6;
constexpr int GRA_CLR_YELLOW = 7;
constexpr int GRA_CLR_DARKGRAY = 8;
constexpr int GRA_CLR_DARKBLUE = 9;
constexpr int GRA_CLR_DARKRED = 10;
constexpr int GRA_CLR_DARKPINK = 11;
constexpr int GRA_CLR_DARKGREEN = 12;
constexpr int GRA_CLR_DARKCYAN = 13;
constexpr int GRA_CLR_BROWN = 14;
constexpr int GRA_CLR_PALEGRAY = 15;

// System colours
constexpr int SYSCLR_TRANSPARENT = -255;
constexpr int SYSCLR_FACE = -53;
constexpr int SYSCLR_TEXT = -56;
constexpr int SYSCLR_HILITE = -55;
constexpr int SYSCLR_SHADOW = -52;
constexpr int SYSCLR_DARKSHADOW = -39;
constexpr int SYSCLR_SELECTION = -32;
constexpr int SYSCLR_PANEL = -2;
constexpr int SYSCLR_EDITBG = -57;

// Static types
constexpr int XBPSTATIC_TYPE_TEXT = 1;
constexpr int XBPSTATIC_TYPE_GROUPBOX = 2;
constexpr int XBPSTATIC_TYPE_ICON = 3;
constexpr int XBPSTATIC_TYPE_SYSICON = 4;
constexpr int XBPSTATIC_TYPE_BITMAP = 5;
constexpr int XBPSTATIC_TYPE_FGNDRECT = 6;
constexpr int XBPSTATIC_TYPE_BGNDRECT = 7;
constexpr int XBPSTATIC_TYPE_FGNDFRAME = 8;
constexpr int XBPSTATIC_TYPE_BGNDFRAME = 9;
constexpr int XBPSTATIC_TYPE_HALFTONERECT = 10;
constexpr int XBPSTATIC_TYPE_HALFTONEFRAME = 11;
constexpr int XBPSTATIC_TYPE_RAISEDBOX = 12;
constexpr int XBPSTATIC_TYPE_RECESSEDBOX = 13;
constexpr int XBPSTATIC_TYPE_RAISEDRECT = 14;
constexpr int XBPSTATIC_TYPE_RECESSEDRECT = 15;
constexpr int KVSTATIC_RAISEDFRAME = 18;
constexpr int KVSTATIC_SHADOWTEXT = 19;

// Static options
constexpr int XBPSTATIC_TEXT_LEFT = 0;
constexpr int XBPSTATIC_TEXT_CENTER = 1;
constexpr int XBPSTATIC_TEXT_RIGHT = 2;
constexpr int XBPSTATIC_TEXT_VCENTER = 4;
constexpr int XBPSTATIC_TEXT_WORDBREAK = 16;
constexpr int XBPSTATIC_FRAMETHIN = 1;
constexpr int XBPSTATIC_FRAMETHICK = 2;

// Push-button looks
constexpr int KV_DEFAULT = 0;
constexpr int KV_3D = 1;
constexpr int KV_RAISED = 2;
constexpr int KV_FLAT = 3;
constexpr int KV_FLYOVER = 4;

// System icons
constexpr int KV_INFO = 11;
constexpr int KV_QUESTION = 12;
constexpr int KV_ERROR = 13;
constexpr int KV_WARNING = 14;

// Part states
constexpr int XBP_STAT_INIT = 0;
constexpr int XBP_STAT_CREATE = 1;
constexpr int XBP_STAT_FAILURE = 2;

// Modal states
constexpr int XBP_DISP_MODELESS = 1;
constexpr int XBP_DISP_APPMODAL = 2;

// Menu item styles
constexpr int XBPMENUBAR_MIS_SEPARATOR = 4;

// Combo box types
constexpr int XBPCOMBO_SIMPLE = 1;
constexpr int XBPCOMBO_DROPDOWN = 2;
constexpr int XBPCOMBO_DROPDOWNLIST = 3;

// List box mark modes
constexpr int XBPLISTBOX_MM_SINGLE = 1;
constexpr int XBPLISTBOX_MM_MULTIPLE = 2;
constexpr int XBPLISTBOX_MM_EXTENDED = 3;

// Entry field alignment
constexpr int XBPSLE_LEFT = 0;
constexpr int XBPSLE_RIGHT = 1;
constexpr int XBPSLE_CENTER = 2;

// Clipboard formats
constexpr int XBPCLPBRD_TEXT = 1;
constexpr int XBPCLPBRD_BITMAP = 8;

// Browse cursor modes
constexpr int XBPBRW_CURSOR_NONE = 0;
constexpr int XBPBRW_CURSOR_ROW = 1;   // the cursor's whole row is marked
constexpr int XBPBRW_CURSOR_CELL = 2;  // only the cursor's cell is marked

// Browse column presentation keys (the values of XbpColumn's parameters)
constexpr int XBP_PP_COL_DA_FGCLR = 101;      // data colour
constexpr int XBP_PP_COL_DA_BGCLR = 102;      // data background
constexpr int XBP_PP_COL_DA_COLWIDTH = 106;   // column width in pixels
constexpr int XBP_PP_COL_DA_ROWHEIGHT = 107;  // row height in pixels
constexpr int XBP_PP_COL_DA_ALIGN = 110;      // data alignment: 0 left, 1 centre, 2 right
constexpr int XBP_PP_COL_DA_ROWSEPARATOR = 114;  // 0 no line between rows, 1 a line
constexpr int XBP_PP_COL_HA_ALIGN = 121;      // heading alignment: 0 left, 1 centre, 2 right
constexpr int XBP_PP_COL_HA_CAPTION = 123;    // heading text

// Runtime settings
constexpr int _SET_DATEFORMAT = 4;
constexpr int _SET_CENTURY = 40;

#include "KvResourceIds.h"
