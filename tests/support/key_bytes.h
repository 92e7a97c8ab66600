#ifndef KEY_BYTES_H
#define KEY_BYTES_H

// What terminals send for keys, and of their own for reports and replies,
// named once for the key grammar's cases and the key wait's.

#include <string>

namespace key_bytes {

// Esc alone
inline const std::string escape = "\x1b";
// Up
inline const std::string arrow_up = "\x1b[A";
// Alt+Up
inline const std::string alt_arrow_up = "\x1b\x1b[A";
// F1 (SS3)
inline const std::string f1 = "\x1bOP";
// F5
inline const std::string f5 = "\x1b[15~";
// a UTF-8 character cut short by Up
inline const std::string cut_character_then_arrow_up = "\xD0\x1b[A";
// Alt+], the OSC introducer alone
inline const std::string alt_right_bracket = "\x1b]";
// Alt+Shift+P, the DCS introducer alone
inline const std::string alt_shift_p = "\x1bP";
// Alt+_, the APC introducer alone
inline const std::string alt_underscore = "\x1b_";
// an X10 mouse report
inline const std::string mouse_x10 = "\x1b[M !!";
// a mouse report of mode 1005, its column past 95
inline const std::string mouse_1005_far_column = "\x1b[M \xc2\x80!";
// an SGR mouse press
inline const std::string mouse_sgr_press = "\x1b[<0;5;5M";
// a focus report
inline const std::string focus_in = "\x1b[I";
// the background colour (OSC 11), ended by ST
inline const std::string osc_background_colour = "\x1b]11;rgb:0000/0000/0000\x1b\\";
// the same, ended by BEL
inline const std::string osc_background_colour_bel = "\x1b]11;rgb:0000/0000/0000\x07";
// DECRQSS's reply
inline const std::string decrqss_reply = "\x1bP1$r0m\x1b\\";
// XTVERSION's reply
inline const std::string xtversion_reply = "\x1bP>|XTerm(379)\x1b\\";
// a graphics reply (APC)
inline const std::string apc_graphics_reply = "\x1b_Gi=1;OK\x1b\\";
// a PM string
inline const std::string pm_string = "\x1b^hello\x1b\\";
// DECRQM's reply for a private mode
inline const std::string decrqm_private_reply = "\x1b[?2004;2$y";
// DECRQM's reply for an ANSI mode
inline const std::string decrqm_ansi_reply = "\x1b[4;2$y";
// DA1's reply, xterm's
inline const std::string da1_reply = "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// DA2's reply, xterm's
inline const std::string da2_reply = "\x1b[>41;379;0c";
// a colour scheme report
inline const std::string colour_scheme_report = "\x1b[?997;1n";
// an in-band resize report
inline const std::string in_band_resize_report = "\x1b[48;50;80;800;1280t";
// the text area's size (ESC [ 18 t)
inline const std::string text_area_size_report = "\x1b[8;28;110t";
// the window's state (ESC [ 11 t)
inline const std::string window_state_report = "\x1b[1t";
// DECREPTPARM
inline const std::string decreptparm = "\x1b[2;1;1;112;112;1;0x";
// a status report (ESC [ 5 n)
inline const std::string status_report = "\x1b[0n";
// a cursor position report below row 1
inline const std::string cursor_report_in_row_5 = "\x1b[5;1R";

}  // namespace key_bytes

#endif
