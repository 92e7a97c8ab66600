// Which bytes make one key press: fed the bytes of a key and what was typed
// after it, one at a time, the key takes its own bytes and not one more.

#include "key_press.h"

#include <gtest/gtest.h>

#include <string>

#include "code_page_oracle.h"
#include "test_names.h"

namespace {

struct KeyCase : NamedCase {
    const char* charset;  // the terminal's; "" where bytes pass unchanged
    std::string key;
    std::string after = "x";  // typed right after the key
    bool report = false;      // a mouse or focus report, which is no key press
};

class KeyPressTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyPressTest, TakesTheKeysBytesAndNoMore)
{
    const KeyCase& c = GetParam();
    const auto charset = terminal_charset::charset_for(c.charset);
    if (*c.charset != '\0') {
        ASSERT_NE(charset, nullptr) << "no conversion for " << c.charset;
    }
    KeyPress key(charset.get());
    const std::string typed = c.key + c.after;
    size_t taken = 0;
    while (taken < typed.size() && (taken == 0 || key.wants_more())) {
        key.add(static_cast<unsigned char>(typed[taken++]));
    }
    EXPECT_EQ(hex(typed.substr(0, taken)), hex(c.key));
    if (c.after.empty()) {
        EXPECT_TRUE(key.wants_more()) << "the key may go on; only a pause ends it";
    } else {
        EXPECT_FALSE(key.wants_more());
    }
    EXPECT_EQ(key.is_key(), !c.report) << (c.report ? "a report is no key press" : "a key press");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyPressTest,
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
        KeyCase{{"arrow_up"}, "UTF-8", "\x1b[A", "[A"},
        KeyCase{{"arrow_with_modifier"}, "UTF-8", "\x1b[1;5C"},
        KeyCase{{"home_tilde"}, "UTF-8", "\x1b[1~", "~"},
        KeyCase{{"f5"}, "UTF-8", "\x1b[15~"},
        KeyCase{{"f12_with_shift"}, "UTF-8", "\x1b[24;2~"},
        KeyCase{{"f1_ss3"}, "UTF-8", "\x1bOP", "P"},
        KeyCase{{"keypad_enter_ss3"}, "UTF-8", "\x1bOM"},
        KeyCase{{"f1_ss3_with_modifier"}, "UTF-8", "\x1bO2P"},
        KeyCase{{"linux_console_f1"}, "UTF-8", "\x1b[[A", "A"},
        KeyCase{{"rxvt_shift_delete"}, "UTF-8", "\x1b[3$", "~"},
        KeyCase{{"rxvt_ctrl_delete"}, "UTF-8", "\x1b[3^"},
        KeyCase{{"alt_letter"}, "UTF-8", "\x1bx", "x"},
        KeyCase{{"alt_cyrillic"}, "UTF-8", "\x1bд", "д"},
        // Alt with Esc: ESC ESC, once nothing has followed it, since an ESC
        // in front of a sequence is Alt with that key.
        KeyCase{{"alt_esc"}, "UTF-8", "\x1b\x1b", ""},
        KeyCase{{"alt_arrow"}, "UTF-8", "\x1b\x1b[A", "[A"},
        KeyCase{{"alt_f1_rxvt"}, "UTF-8", "\x1b\x1b[11~", "~"},
        KeyCase{{"alt_f1_ss3"}, "UTF-8", "\x1b\x1bOP", "P"},
        KeyCase{{"mouse_x10"}, "UTF-8", "\x1b[M !!", "x", true},
        // Far columns come as bytes past 7F, which are no characters here.
        KeyCase{{"mouse_x10_far_columns"}, "UTF-8", "\x1b[M\xff\x80!", "x", true},
        // An ESC cuts a report short; the sequence it starts is the key.
        KeyCase{{"esc_cuts_a_report_short"}, "UTF-8", "\x1b[M \x1b[A", "x"},
        KeyCase{{"esc_cuts_csi_short"}, "UTF-8", "\x1b[1;\x1b[B", "x"},
        // A sequence an ESC cut short leaves nothing to the next: 200 and ~
        // apart are no paste.
        KeyCase{{"cut_parameters_are_forgotten"}, "UTF-8", "\x1b[200\x1b[~", "x"},
        KeyCase{{"euc_jp_8f_starts_a_character"}, "EUC-JP", "\x8f\xb0\xa1", "x"},
        KeyCase{{"alt_alt_esc_waits"}, "UTF-8", "\x1b\x1b\x1b", ""},
        KeyCase{{"mouse_sgr_press"}, "UTF-8", "\x1b[<0;5;5M", "x", true},
        KeyCase{{"mouse_sgr_release"}, "UTF-8", "\x1b[<0;5;5m", "x", true},
        KeyCase{{"mouse_urxvt"}, "UTF-8", "\x1b[32;5;5M", "x", true},
        KeyCase{{"focus_in"}, "UTF-8", "\x1b[I", "x", true},
        KeyCase{{"focus_out"}, "UTF-8", "\x1b[O", "x", true},
        KeyCase{{"bracketed_paste"}, "UTF-8", "\x1b[200~echo hi\x1b[201~"},
        KeyCase{{"paste_with_escapes_inside"}, "UTF-8", "\x1b[200~a\x1b[Ab\x1b\x1b[201~"},
        KeyCase{{"paste_longer_than_any_key"}, "UTF-8", "\x1b[200~" + std::string(100, 'a') + "\x1b[201~"},
        KeyCase{{"paste_without_its_end"}, "UTF-8", "\x1b[200~echo hi", ""},
        KeyCase{{"c1_csi_in_iso_8859"}, "ISO-8859-5", "\x9b" "A", "A"},
        KeyCase{{"c1_ss3_in_iso_8859"}, "ISO-8859-5", "\x8fP", "P"},
        KeyCase{{"byte_9b_is_a_letter_in_koi8r"}, "KOI8-R", "\x9b", "A"},
        KeyCase{{"byte_9b_is_a_letter_in_cp866"}, "", "\x9b", "A"},
        KeyCase{{"esc_cuts_utf8_short"}, "UTF-8", "\xD0\x1b[A", "[A"},
        KeyCase{{"esc_cuts_gb18030_short"}, "GB18030", "\x81\x30\x1b[A", "[A"},
        KeyCase{{"lone_esc"}, "UTF-8", "\x1b", ""},
        KeyCase{{"csi_still_coming"}, "UTF-8", "\x1b[1;", ""},
        KeyCase{{"endless_sequence_is_cut"}, "UTF-8", "\x1b[" + std::string(30, '1'), "1"}),
    testing::PrintToStringParamName());

}  // namespace
