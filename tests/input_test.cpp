// The terminal's input as events: bytes written into a pipe, in parts with a
// pause between where a case says so, come out as typed bytes and pastes. A
// paste is one event however its marks cut it; what is no mark is typed, in
// order, and nothing is lost or given twice.

#include "input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_names.h"

namespace {

struct InputCase : NamedCase {
    std::vector<std::string> parts;  // written with a pause of pause_ms after each but the last
    std::string events;              // T<byte> typed, P<byte> pasted, [ start, ] end, . quiet, $ end of input
    bool c1_controls = false;
    bool literal = false;  // every byte read as literal
    int pause_ms = 300;
};

// The events as a string: each typed and pasted byte after its letter.
std::string events_of(const InputCase& c)
{
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
            }
            EXPECT_EQ(write(ends[1], c.parts[i].data(), c.parts[i].size()), static_cast<ssize_t>(c.parts[i].size()));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
        close(ends[1]);
    });
    Input input(ends[0], c.c1_controls);
    std::string events;
    for (;;) {
        unsigned char byte = 0;
        const Input::Event event = input.next(-1, byte, c.literal);
        if (event == Input::Event::typed || event == Input::Event::pasted) {
            events += event == Input::Event::typed ? 'T' : 'P';
            events += static_cast<char>(byte);
        } else if (event == Input::Event::paste_start) {
            events += '[';
        } else if (event == Input::Event::paste_end) {
            events += ']';
        } else if (event == Input::Event::quiet) {
            events += '.';
        } else if (event == Input::Event::end) {
            events += '$';
            break;
        }
    }
    writer.join();
    close(ends[0]);
    return events;
}

// The events with each byte that is no printable ASCII as \xNN.
std::string shown(const std::string& events)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : events) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += digits[byte >> 4];
            text += digits[byte & 0xF];
        }
    }
    return text;
}

class InputTest : public testing::TestWithParam<InputCase> {};

TEST_P(InputTest, GivesTypedBytesAndPastesInOrder)
{
    EXPECT_EQ(shown(events_of(GetParam())), shown(GetParam().events));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Events, InputTest,
    testing::Values(
        InputCase{{"letters"}, {"ab"}, "TaTb$"},
        InputCase{{"paste"}, {"\x1b[200~a\n\x1b[201~"}, "[PaP\n]$"},
        // An Esc that starts no mark is typed at once with what follows it;
        // alone it is typed once the rest of a key has had its time.
        InputCase{{"arrow_key"}, {"\x1b[A"}, "T\x1bT[TA$"},
        InputCase{{"lone_esc"}, {"\x1b", "x"}, "T\x1b.Tx$"},
        InputCase{{"esc_then_mark_in_parts"}, {"\x1b[20", "0~a\x1b[201~"}, "T\x1bT[T2T0.T0T~TaT\x1bT[T2T0T1T~$"},
        InputCase{{"start_mark_cut_short"}, {"\x1b[200x"}, "T\x1bT[T2T0T0Tx$"},
        InputCase{{"esc_esc_then_paste"}, {"\x1b\x1b[200~a\x1b[201~"}, "T\x1b[Pa]$"},
        // Inside a paste an Esc is text unless the end mark follows it.
        InputCase{{"esc_inside_a_paste"}, {"\x1b[200~\x1b[A\x1b[201x\x1b[201~"}, "[P\x1bP[PAP\x1bP[P2P0P1Px]$"},
        // Pieces that follow each other within the quiet time are one paste;
        // after a longer pause a new one starts.
        InputCase{{"paste_in_pieces"}, {"\x1b[200~ab\x1b[201~\x1b[200~cd\x1b[201~"}, "[PaPbPcPd]$"},
        InputCase{{"pieces_apart_within_the_quiet_time"}, {"\x1b[200~ab\x1b[201~", "\x1b[200~cd\x1b[201~"}, "[PaPbPcPd]$", false, false, 50},
        InputCase{{"pastes_apart"}, {"\x1b[200~ab\x1b[201~", "\x1b[200~cd\x1b[201~"}, "[PaPb][PcPd]$", false, false, 300},
        InputCase{{"typed_right_after_a_paste"}, {"\x1b[200~a\x1b[201~x"}, "[Pa]Tx$"},
        InputCase{{"arrow_right_after_a_paste"}, {"\x1b[200~a\x1b[201~\x1b[A"}, "[Pa]T\x1bT[TA$"},
        InputCase{{"paste_cut_by_the_end"}, {"\x1b[200~ab\x1b[20"}, "[PaPb$"},
        InputCase{{"empty_paste"}, {"\x1b[200~\x1b[201~"}, "[]$"},
        // Where bytes 80..9F are controls, 9B stands for ESC [.
        InputCase{{"eight_bit_marks"}, {"\x9b" "200~a\x9b" "201~"}, "[Pa]$", true},
        InputCase{{"eight_bit_end_of_a_seven_bit_paste"}, {"\x1b[200~a\x9b" "201~"}, "[Pa]$", true},
        InputCase{{"byte_9b_is_typed_without_c1_controls"}, {"\x9b" "200~"}, "T\x9bT2T0T0T~$"},
        // The literal next byte is typed, a mark's start too.
        InputCase{{"literal"}, {"\x1b[200~"}, "T\x1bT[T2T0T0T~$", false, true}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace
