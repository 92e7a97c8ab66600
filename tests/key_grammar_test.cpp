// Which bytes make one key press: fed the bytes of a key and what was typed
// after it, one at a time, the grammar takes the key's own bytes and not one
// more. The bytes arrive at once unless a case says otherwise: where a pause
// comes that is longer than the key would wait, the grammar is told that
// nothing more came.

#include "key_grammar.h"

#include <gtest/gtest.h>

#include <string>

#include "code_page_oracle.h"
#include "key_bytes.h"
#include "test_names.h"

namespace {

struct KeyCase : NamedCase {
    const char* charset;  // the terminal's; "" where bytes pass unchanged
    std::string key;
    std::string after = "x";                   // typed after the key
    bool report = false;                       // a report, a reply or a control string, which is no key press
    int after_ms = 0;                          // how long after the key what follows it comes; 0: at once
    std::size_t pause_at = std::string::npos;  // a pause of after_ms before this byte of the key
};

// Feeds the typed bytes as they arrive. The count of bytes the key took.
std::size_t feed(KeyGrammar& key, const KeyCase& c)
{
    const std::string typed = c.key + c.after;
    std::size_t taken = 0;
    while (taken < typed.size() && (taken == 0 || key.wants_more())) {
        const bool pause = taken == c.pause_at || taken == c.key.size();
        if (taken > 0 && pause && c.after_ms > 0 && key.patience_ms() >= 0 && key.patience_ms() < c.after_ms) {
            key.no_more();
            break;
        }
        key.add(static_cast<unsigned char>(typed[taken++]));
    }
    return taken;
}

class KeyGrammarTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyGrammarTest, TakesTheKeysBytesAndNoMore)
{
    const KeyCase& c = GetParam();
    const auto charset = terminal_charset::charset_for(c.charset);
    if (*c.charset != '\0') {
        ASSERT_NE(charset, nullptr) << "no conversion for " << c.charset;
    }
    KeyGrammar key(charset.get());
    const std::size_t taken = feed(key, c);
    EXPECT_EQ(hex((c.key + c.after).substr(0, taken)), hex(c.key));
    if (c.after.empty()) {
        EXPECT_TRUE(key.wants_more()) << "the key may go on; only a pause ends it";
    } else {
        EXPECT_FALSE(key.wants_more());
    }
    EXPECT_EQ(key.is_key(), !c.report) << (c.report ? "no key press" : "a key press");
}

// A table of bytes, a case a line, as written.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyGrammarTest,
    testing::Values(
        KeyCase{{"letter"}, "UTF-8", "q"},
        KeyCase{{"enter"}, "UTF-8", "\r"},
        KeyCase{{"cyrillic_in_utf8"}, "UTF-8", "д", "д"},
        KeyCase{{"three_byte_character"}, "UTF-8", "€"},
        KeyCase{{"four_byte_character"}, "UTF-8", "\xF0\x9F\x98\x80"},
        KeyCase{{"invalid_utf8_byte"}, "UTF-8", "\xFF", "\xB4"},
        KeyCase{{"cp866_byte_unchanged"}, "", "\xA4", "\xAE"},
        KeyCase{{"koi8r_letter"}, "KOI8-R", "\xC4", "\xA3"},
        KeyCase{{"gb18030_four_bytes"}, "GB18030", "\x81\x30\x81\x30", "\x81\x30\x81\x31"},
        KeyCase{{"euc_jp_two_bytes"}, "EUC-JP", "\xA4\xA2", "\xA4\xA4"},
        KeyCase{{"arrow_up"}, "UTF-8", key_bytes::arrow_up, "[A"},
        KeyCase{{"arrow_with_modifier"}, "UTF-8", "\x1b[1;5C"},
        KeyCase{{"home_tilde"}, "UTF-8", "\x1b[1~", "~"},
        KeyCase{{"f5"}, "UTF-8", key_bytes::f5},
        KeyCase{{"f12_with_shift"}, "UTF-8", "\x1b[24;2~"},
        KeyCase{{"f1_ss3"}, "UTF-8", key_bytes::f1, "P"},
        KeyCase{{"keypad_enter_ss3"}, "UTF-8", "\x1bOM"},
        KeyCase{{"f1_ss3_with_modifier"}, "UTF-8", "\x1bO2P"},
        KeyCase{{"f1_ss3_with_parameters"}, "UTF-8", "\x1bO1;5P"},
        KeyCase{{"linux_console_f1"}, "UTF-8", "\x1b[[A", "A"},
        KeyCase{{"rxvt_shift_delete"}, "UTF-8", "\x1b[3$", "~"},
        KeyCase{{"rxvt_ctrl_delete"}, "UTF-8", "\x1b[3^"},
        KeyCase{{"alt_letter"}, "UTF-8", "\x1bx", "x"},
        KeyCase{{"alt_cyrillic"}, "UTF-8", "\x1bд", "д"},
        // Alt with Esc: ESC ESC, once nothing has followed it, since an ESC
        // in front of a sequence is Alt with that key.
        KeyCase{{"alt_esc"}, "UTF-8", "\x1b\x1b", ""},
        KeyCase{{"alt_arrow"}, "UTF-8", key_bytes::alt_arrow_up, "[A"},
        KeyCase{{"alt_f1_rxvt"}, "UTF-8", "\x1b\x1b[11~", "~"},
        KeyCase{{"alt_f1_ss3"}, "UTF-8", "\x1b\x1bOP", "P"},
        KeyCase{{"mouse_x10"}, "UTF-8", key_bytes::mouse_x10, "x", true},
        // Far columns come as bytes past 7F, which are no characters here.
        KeyCase{{"mouse_x10_far_columns"}, "UTF-8", "\x1b[M\xff\x80!", "x", true},
        // An ESC cuts a report short; the sequence it starts is the key.
        KeyCase{{"esc_cuts_a_report_short"}, "UTF-8", "\x1b[M \x1b[A", "x"},
        KeyCase{{"esc_cuts_csi_short"}, "UTF-8", "\x1b[1;\x1b[B", "x"},
        KeyCase{{"esc_cuts_csi_short_with_bytes_unchanged"}, "", "\x1b[1;\x1b[B", "x"},
        // A sequence an ESC cut short leaves nothing to the next: 200 and ~
        // apart are no paste.
        KeyCase{{"cut_parameters_are_forgotten"}, "UTF-8", "\x1b[200\x1b[~", "x"},
        KeyCase{{"euc_jp_8f_starts_a_character"}, "EUC-JP", "\x8f\xb0\xa1", "x"},
        KeyCase{{"alt_alt_esc_waits"}, "UTF-8", "\x1b\x1b\x1b", ""},
        KeyCase{{"mouse_sgr_press"}, "UTF-8", key_bytes::mouse_sgr_press, "x", true},
        KeyCase{{"mouse_sgr_release"}, "UTF-8", "\x1b[<0;5;5m", "x", true},
        KeyCase{{"mouse_urxvt"}, "UTF-8", "\x1b[32;5;5M", "x", true},
        KeyCase{{"focus_in"}, "UTF-8", key_bytes::focus_in, "x", true},
        KeyCase{{"focus_out"}, "UTF-8", "\x1b[O", "x", true},
        KeyCase{{"c1_csi_in_iso_8859"}, "ISO-8859-5", "\x9b" "A", "A"},
        KeyCase{{"c1_ss3_in_iso_8859"}, "ISO-8859-5", "\x8fP", "P"},
        KeyCase{{"byte_9b_is_a_letter_in_koi8r"}, "KOI8-R", "\x9b", "A"},
        KeyCase{{"byte_9b_is_a_letter_in_cp866"}, "", "\x9b", "A"},
        KeyCase{{"esc_cuts_utf8_short"}, "UTF-8", key_bytes::cut_character_then_arrow_up, "[A"},
        KeyCase{{"esc_cuts_gb18030_short"}, "GB18030", "\x81\x30\x1b[A", "[A"},
        KeyCase{{"lone_esc"}, "UTF-8", key_bytes::escape, ""},
        KeyCase{{"csi_still_coming"}, "UTF-8", "\x1b[1;", ""},
        KeyCase{{"endless_sequence_is_cut"}, "UTF-8", "\x1b[" + std::string(30, '1'), "1"},
        KeyCase{{"endless_intermediates_are_cut"}, "UTF-8", "\x1b[1" + std::string(29, ' '), " A"},
        KeyCase{{"endless_ss3_is_cut"}, "UTF-8", "\x1bO" + std::string(30, '1'), "1P"},
        // ECMA-48 lets an intermediate come right after the CSI.
        KeyCase{{"intermediate_right_after_the_csi"}, "UTF-8", "\x1b[ A"},
        // ESC and an eight-bit introducer: Alt with the sequence, or the
        // string, as after the introducer alone.
        KeyCase{{"alt_with_c1_csi_in_iso_8859"}, "ISO-8859-5", "\x1b\x9b" "A", "A"},
        KeyCase{{"alt_with_c1_ss3_in_iso_8859"}, "ISO-8859-5", "\x1b\x8fP", "P"},
        KeyCase{{"esc_then_c1_osc_in_iso_8859"}, "ISO-8859-5", "\x1b\x9d" "11;rgb:0/0/0\x9c", "x", true},
        KeyCase{{"esc_then_c1_dcs_in_iso_8859"}, "ISO-8859-5", "\x1b\x90" "1$r0m\x9c", "x", true},
        KeyCase{{"esc_then_c1_sos_in_iso_8859"}, "ISO-8859-5", "\x1b\x98hello\x9c", "x", true},
        KeyCase{{"esc_then_c1_apc_in_iso_8859"}, "ISO-8859-5", "\x1b\x9fGi=1;OK\x9c", "x", true},
        // Control strings a terminal sends, to their terminator, whatever
        // their length: skipped.
        KeyCase{{"osc_reply_ended_by_st"}, "UTF-8", key_bytes::osc_background_colour, "x", true},
        KeyCase{{"osc_reply_ended_by_bel"}, "UTF-8", key_bytes::osc_background_colour_bel, "x", true},
        KeyCase{{"osc_reply_longer_than_any_reply"}, "UTF-8", "\x1b]52;c;" + std::string(10000, 'A') + "\x07", "x", true},
        KeyCase{{"osc_reply_longer_than_any_reply_ended_by_st"}, "UTF-8", "\x1b]52;c;" + std::string(300, 'A') + "\x1b\\", "x", true},
        KeyCase{{"dcs_reply"}, "UTF-8", key_bytes::decrqss_reply, "x", true},
        KeyCase{{"dcs_xtversion"}, "UTF-8", key_bytes::xtversion_reply, "x", true},
        KeyCase{{"dcs_is_not_ended_by_bel"}, "UTF-8", "\x1bP+r\x07" "544e\x1b\\", "x", true},
        KeyCase{{"apc_reply"}, "UTF-8", key_bytes::apc_graphics_reply, "x", true},
        KeyCase{{"pm_string"}, "UTF-8", key_bytes::pm_string, "x", true},
        KeyCase{{"sos_string"}, "UTF-8", "\x1bXhello\x1b\\", "x", true},
        KeyCase{{"c1_osc_in_iso_8859"}, "ISO-8859-5", "\x9d" "11;rgb:0/0/0\x9c", "x", true},
        KeyCase{{"c1_dcs_in_iso_8859"}, "ISO-8859-5", "\x90" "1$r0m\x9c", "x", true},
        // Each eight-bit introducer is its own string's: an eight-bit DCS
        // starts as a DCS reply does, and a BEL does not end it.
        KeyCase{{"c1_dcs_xtversion_in_iso_8859"}, "ISO-8859-5", "\x90>|XTerm(379)\x9c", "x", true},
        KeyCase{{"c1_dcs_is_not_ended_by_bel"}, "ISO-8859-5", "\x90+r\x07" "544e\x9c", "x", true},
        KeyCase{{"c1_apc_in_iso_8859"}, "ISO-8859-5", "\x9fGi=1;OK\x9c", "x", true},
        KeyCase{{"c1_pm_in_iso_8859"}, "ISO-8859-5", "\x9ehello\x9c", "x", true},
        KeyCase{{"c1_sos_in_iso_8859"}, "ISO-8859-5", "\x98hello\x9c", "x", true},
        KeyCase{{"c1_apc_is_not_ended_by_bel"}, "ISO-8859-5", "\x9fG\x07i\x9c", "x", true},
        KeyCase{{"byte_9d_is_a_letter_in_koi8r"}, "KOI8-R", "\x9d", "1", false},
        KeyCase{{"string_whose_rest_never_comes"}, "UTF-8", "\x1b]11;rgb:00", "00\x1b\\", true, 200},
        // A string cut short by an ESC: the sequence it starts is the key.
        KeyCase{{"empty_apc"}, "UTF-8", "\x1b_\x1b\\", "x", true},
        KeyCase{{"introducer_cut_by_an_arrow"}, "UTF-8", "\x1b]\x1b[A", "x"},
        KeyCase{{"string_cut_by_an_arrow"}, "UTF-8", "\x1b]11;rgb\x1b[A", "x"},
        // The introducers alone are Alt with a key, and what is typed on at
        // a person's pace is not taken for a string.
        KeyCase{{"alt_bracket"}, "UTF-8", key_bytes::alt_right_bracket, "11;x", false, 50},
        KeyCase{{"alt_shift_p"}, "UTF-8", key_bytes::alt_shift_p, "1$", false, 50},
        KeyCase{{"alt_underscore"}, "UTF-8", key_bytes::alt_underscore, "G", false, 50},
        KeyCase{{"alt_bracket_alone"}, "UTF-8", key_bytes::alt_right_bracket, "", false},
        // At once, but not as a reply starts: Alt+] and what came with it.
        KeyCase{{"alt_bracket_with_a_letter_at_once"}, "UTF-8", "\x1b]x", "y"},
        // Replies to queries: whole, and skipped.
        KeyCase{{"da1_reply"}, "UTF-8", key_bytes::da1_reply, "x", true},
        KeyCase{{"da2_reply"}, "UTF-8", key_bytes::da2_reply, "x", true},
        KeyCase{{"decrqm_private_reply"}, "UTF-8", key_bytes::decrqm_private_reply, "x", true},
        KeyCase{{"decrqm_ansi_reply"}, "UTF-8", key_bytes::decrqm_ansi_reply, "x", true},
        KeyCase{{"colour_scheme_report"}, "UTF-8", key_bytes::colour_scheme_report, "x", true},
        KeyCase{{"kitty_keyboard_flags"}, "UTF-8", "\x1b[?1u", "x", true},
        KeyCase{{"in_band_resize_report"}, "UTF-8", key_bytes::in_band_resize_report, "x", true},
        // '=' marks a reply as '?' and '>' do: taken whole past a key's bound.
        KeyCase{{"reply_marked_by_equals_longer_than_a_key"}, "UTF-8", "\x1b[=" + std::string(40, '1') + "c", "x", true},
        KeyCase{{"reply_marked_by_question_mark_longer_than_a_key"}, "UTF-8", "\x1b[?" + std::string(40, '1') + "c", "x", true},
        KeyCase{{"reply_past_its_bound_is_cut"}, "UTF-8", "\x1b[?" + std::string(253, '1'), "1", true},
        // Replies whose final byte no key sends: window reports, DECREPTPARM,
        // status reports.
        KeyCase{{"text_area_size_report"}, "UTF-8", key_bytes::text_area_size_report, "x", true},
        KeyCase{{"window_state_report"}, "UTF-8", key_bytes::window_state_report, "x", true},
        KeyCase{{"decreptparm"}, "UTF-8", key_bytes::decreptparm, "x", true},
        KeyCase{{"status_report"}, "UTF-8", key_bytes::status_report, "x", true},
        // ESC [ 1 ; column R is Shift+F3 with modifiers to anyone: a key. In
        // any other row it can only be a cursor position report.
        KeyCase{{"cursor_position_report_in_row_1_is_a_key"}, "UTF-8", "\x1b[1;2R"},
        KeyCase{{"cursor_position_report_below_row_1"}, "UTF-8", key_bytes::cursor_report_in_row_5, "x", true},
        KeyCase{{"cursor_position_report_in_row_10"}, "UTF-8", "\x1b[10;1R", "x", true},
        // The finals that keys do send.
        KeyCase{{"shift_tab"}, "UTF-8", "\x1b[Z", "x"},
        KeyCase{{"keypad_5_xterm"}, "UTF-8", "\x1b[E", "x"},
        KeyCase{{"keypad_5_linux_console"}, "UTF-8", "\x1b[G", "x"},
        KeyCase{{"shift_f1"}, "UTF-8", "\x1b[1;2P", "x"},
        KeyCase{{"ctrl_f4"}, "UTF-8", "\x1b[1;5S", "x"},
        KeyCase{{"end_with_modifier"}, "UTF-8", "\x1b[1;3F", "x"},
        KeyCase{{"ctrl_a_csi_u"}, "UTF-8", "\x1b[97;5u", "x"},
        KeyCase{{"sun_function_key"}, "UTF-8", "\x1b[224z", "x"},
        KeyCase{{"rxvt_shift_arrow"}, "UTF-8", "\x1b[a", "x"},
        KeyCase{{"rxvt_ctrl_shift_insert"}, "UTF-8", "\x1b[2@", "x"},
        // st's editing keys with Shift or Ctrl, sent as editing commands;
        // its Ctrl+Delete is ESC [ M alone, which a mouse report is not.
        KeyCase{{"st_insert"}, "UTF-8", "\x1b[4h", "x"},
        KeyCase{{"st_shift_insert"}, "UTF-8", "\x1b[4l", "x"},
        KeyCase{{"st_shift_delete"}, "UTF-8", "\x1b[2K", "x"},
        KeyCase{{"st_ctrl_end"}, "UTF-8", "\x1b[J", "x"},
        KeyCase{{"st_ctrl_insert"}, "UTF-8", "\x1b[L", "x"},
        KeyCase{{"st_delete"}, "UTF-8", "\x1b[P", "x"},
        KeyCase{{"st_ctrl_delete"}, "UTF-8", "\x1b[M", "abc", false, 50},
        KeyCase{{"mouse_x10_values_in_the_same_burst"}, "UTF-8", key_bytes::mouse_x10, "x", true, 50},
        // A control byte cuts a CSI short: still a key, as typed.
        KeyCase{{"csi_cut_by_enter"}, "UTF-8", "\x1b[\r", "x"},
        // Mode 1005: a column or row past 95 as a UTF-8 character.
        KeyCase{{"mouse_1005_far_column"}, "UTF-8", key_bytes::mouse_1005_far_column, "x", true},
        KeyCase{{"mouse_1005_far_column_and_row"}, "UTF-8", "\x1b[M \xc3\xbf\xdf\xbf", "x", true}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace
