// The control socket's requests and reply lines: what a client may send the program, bounded, and
// what comes back. The socket hands the parser whatever has arrived so far.
#include "control/control_protocol.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tarsel {
namespace {

// Copies each char into a uint8_t, the form in which the socket hands over received bytes.
std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

ControlParse Parse(const std::string& text) {
  const std::vector<uint8_t> bytes = Bytes(text);
  // ParseControlRequest takes a span over whatever bytes have arrived; it does not take a whole
  // line.
  return ParseControlRequest(bytes);
}

// A header line of exactly length characters before its newline: "set" with one long argument.
std::string HeaderOfLength(std::size_t length) {
  // The prefix is 23 characters: "set" with payload size 0 and one argument. The length passed in
  // must be at least 23, or the unsigned subtraction wraps. For example, HeaderOfLength(30) is the
  // prefix followed by seven 'a' characters.
  const std::string start = "tarsel-control 1 set 0 ";
  return start + std::string(length - start.size(), 'a');
}

std::string ManyArgs(std::size_t count) {
  // Each " x" adds one argument, so ManyArgs(n) parses to exactly n arguments. Because the payload
  // size is 0, the header line is the whole request.
  std::string header = "tarsel-control 1 set 0";
  for (std::size_t i = 0; i < count; ++i) header += " x";
  return header + "\n";
}

// A refused request reports Bad with a one-line reason and consumed left at 0, so no bytes are
// taken from the buffer. The version case shows a CR echoed back as %0D, which keeps the reason
// printable. "size with a carriage return" shows that a CRLF ending leaves the CR inside the size
// field. The huge size must be refused, not overflow. An over-long header is refused once more
// than kMaxControlHeader characters have arrived, whether or not a newline follows.
TEST(ControlProtocol, BadRequestsAreToldWhyAndNothingIsTaken) {
  struct Case {
    std::string name;
    std::string bytes;
    // The reason is matched as a substring, so the parser may add context around this phrase.
    std::string error;  // a part of the reason
  };
  const Case cases[] = {
      {"another protocol", "GET / HTTP/1.1\r\n", "not a tarsel-control request"},
      {"magic alone", "tarsel-control\n", "not a tarsel-control request"},
      {"no payload size", "tarsel-control 1 read\n", "not a tarsel-control request"},
      {"newer version", "tarsel-control 2 read 0\n", "unknown protocol version 2"},
      {"version zero", "tarsel-control 0 read 0\n", "unknown protocol version 0"},
      {"version with a newline escaped", "tarsel-control 1\r read 0\n",
       "unknown protocol version 1%0D"},
      {"unknown kind", "tarsel-control 1 reboot 0\n", "unknown request reboot"},
      {"kind in capitals", "tarsel-control 1 READ 0\n", "unknown request READ"},
      {"size not a number", "tarsel-control 1 apply ten\n", "bad payload size"},
      {"negative size", "tarsel-control 1 apply -1\n", "bad payload size"},
      {"signed size", "tarsel-control 1 apply +4\n", "bad payload size"},
      {"size with a carriage return", "tarsel-control 1 read 0\r\n", "bad payload size"},
      {"size beyond any number", "tarsel-control 1 apply 99999999999999999999999\n",
       "bad payload size"},
      {"size past the bound",
       "tarsel-control 1 apply " + std::to_string(kMaxControlPayload + 1) + "\n",
       "payload too long"},
      {"too many arguments", ManyArgs(kMaxControlArgs + 1), "too many arguments"},
      {"cut escape", "tarsel-control 1 set 0 brightness 1%4\n", "bad argument"},
      {"escape at the end", "tarsel-control 1 set 0 brightness 10%\n", "bad argument"},
      {"escape not hex", "tarsel-control 1 set 0 brightness %zz\n", "bad argument"},
      {"empty argument", "tarsel-control 1 set 0 brightness  10\n", "bad argument"},
      {"header too long, no newline", HeaderOfLength(kMaxControlHeader + 1),
       "request line too long"},
      {"header too long, with newline", HeaderOfLength(kMaxControlHeader + 1) + "\n",
       "request line too long"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlParse parse = Parse(c.bytes);
    EXPECT_EQ(parse.status, ControlParseStatus::Bad);
    // find returns npos unless the expected phrase occurs somewhere in the reason.
    EXPECT_NE(parse.error.find(c.error), std::string::npos) << parse.error;
    EXPECT_EQ(parse.error.find('\n'), std::string::npos) << "the reason is one line";
    EXPECT_EQ(parse.consumed, 0u);
  }
}

// Every case is a prefix of a valid request or a header within the bounds. NeedMore with consumed
// 0 tells the caller to keep these bytes and parse again once more have arrived.
TEST(ControlProtocol, TheStartOfARequestAsksForMore) {
  // The header announces 5 payload bytes, so the request is whole only when all of "abcde" is
  // present; dropping the last byte gives NeedMore.
  const std::string apply = "tarsel-control 1 apply 5\nabcde";
  struct Case {
    std::string name;
    std::string bytes;
  } const cases[] = {
      {"nothing yet", ""},
      {"cut in the magic", "tarsel-con"},
      {"cut in the header", "tarsel-control 1 rea"},
      {"header without its newline", "tarsel-control 1 read 0"},
      {"header alone", "tarsel-control 1 apply 5\n"},
      {"cut payload", apply.substr(0, apply.size() - 1)},
      // The bound is on what comes before the newline; up to it, a header may still come whole.
      {"header at the bound, no newline yet", HeaderOfLength(kMaxControlHeader)},
      // A payload as long as allowed is waited for, not refused.
      {"largest payload announced",
       "tarsel-control 1 apply " + std::to_string(kMaxControlPayload) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlParse parse = Parse(c.bytes);
    EXPECT_EQ(parse.status, ControlParseStatus::NeedMore) << parse.error;
    EXPECT_EQ(parse.consumed, 0u);
  }
}

// Complete sets consumed to exactly the request's length, header and payload together. A header of
// exactly kMaxControlHeader characters before its newline is taken, while one character more is
// refused in the Bad cases.
TEST(ControlProtocol, WholeRequestsAtTheBoundsAreTaken) {
  struct Case {
    std::string name;
    std::string bytes;
    ControlKind kind;
    std::size_t args;
  } const cases[] = {
      {"read", "tarsel-control 1 read 0\n", ControlKind::Read, 0},
      {"version", "tarsel-control 1 version 0\n", ControlKind::Version, 0},
      {"watch", "tarsel-control 1 watch 0\n", ControlKind::Watch, 0},
      {"leading zeros in the size", "tarsel-control 1 read 000\n", ControlKind::Read, 0},
      {"header at the bound", HeaderOfLength(kMaxControlHeader) + "\n", ControlKind::Set, 1},
      {"arguments at the bound", ManyArgs(kMaxControlArgs), ControlKind::Set, kMaxControlArgs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlParse parse = Parse(c.bytes);
    ASSERT_EQ(parse.status, ControlParseStatus::Complete) << parse.error;
    EXPECT_EQ(parse.request.kind, c.kind);
    EXPECT_EQ(parse.request.args.size(), c.args);
    EXPECT_EQ(parse.consumed, c.bytes.size());
  }
}

TEST(ControlProtocol, RequestsBackToBackAreTakenOneAtATime) {
  using namespace std::string_literals;
  // The s suffix keeps the embedded \x00, which would otherwise end the literal early. The
  // header's size of 3 claims "\n\x00\xff" as payload. Only the first newline after "3" ends the
  // header; the second newline is payload.
  const std::string first = "tarsel-control 1 apply 3\n\n\x00\xff"s;
  const std::string second = "tarsel-control 1 set 0 brightness 10\n";
  const std::vector<uint8_t> both = Bytes(first + second);
  // The payload may hold anything, newlines and a second header's look included.
  const ControlParse one = ParseControlRequest(both);
  ASSERT_EQ(one.status, ControlParseStatus::Complete) << one.error;
  EXPECT_EQ(one.request.kind, ControlKind::Apply);
  EXPECT_EQ(one.request.payload, (std::vector<uint8_t>{'\n', 0x00, 0xFF}));
  // ASSERT because consumed is used as the subspan offset for the next parse.
  ASSERT_EQ(one.consumed, first.size());

  // Parsing again from consumed finds the second request at the start of the span, just as a
  // caller dropping the taken bytes would.
  const ControlParse two = ParseControlRequest(std::span(both).subspan(one.consumed));
  ASSERT_EQ(two.status, ControlParseStatus::Complete) << two.error;
  EXPECT_EQ(two.request.kind, ControlKind::Set);
  EXPECT_EQ(two.request.args, (std::vector<std::string>{"brightness", "10"}));
  EXPECT_EQ(two.consumed, second.size());
}

TEST(ControlProtocol, EncodedRequestsParseBackWhole) {
  // The payload sits exactly at the bound. i * 7 cut to a byte spreads the values across 0 to 255,
  // so a byte lost or shifted in the round trip would show.
  std::vector<uint8_t> payload(kMaxControlPayload);
  for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 7);
  const ControlRequest requests[] = {
      {ControlKind::Read, {}, {}},
      {ControlKind::Version, {}, {}},
      {ControlKind::Watch, {}, {}},
      {ControlKind::Set, {"brightness", "10", "palette", "1", "#FF0000"}, {}},
      // What a shell can pass: spaces, newlines, percent signs, control and UTF-8 bytes.
      {ControlKind::Set, {"a b", "line\nbreak", "100%", "%41", "tab\there", "\x7f\x01", "宏"}, {}},
      {ControlKind::Apply, {}, payload},
  };
  for (const ControlRequest& request : requests) {
    const std::vector<uint8_t> bytes = EncodeControlRequest(request);
    const ControlParse parse = ParseControlRequest(bytes);
    ASSERT_EQ(parse.status, ControlParseStatus::Complete) << parse.error;
    EXPECT_EQ(parse.consumed, bytes.size());
    EXPECT_EQ(parse.request.kind, request.kind);
    EXPECT_EQ(parse.request.args, request.args);
    EXPECT_EQ(parse.request.payload, request.payload);
  }
}

// A reply line is a tag, then for "result" a code from 0 to 255, then at most one escaped text
// word in which spaces travel as %20. "event key 27" is refused because it has two text words.
// "result 256" is refused because the code is past one byte. One trailing newline is allowed.
TEST(ControlProtocol, ReplyLinesParseOrAreRefused) {
  struct Case {
    std::string line;
    std::optional<ControlReplyLine> expected;
  } const cases[] = {
      {"firmware 01070000", ControlReplyLine{"firmware", "01070000", 0}},
      {"firmware 01070000\n", ControlReplyLine{"firmware", "01070000", 0}},
      {"event key%2027", ControlReplyLine{"event", "key 27", 0}},
      {"event connected", ControlReplyLine{"event", "connected", 0}},
      {"block", ControlReplyLine{"block", "", 0}},
      {"result 0", ControlReplyLine{"result", "", 0}},
      {"result 7 keyboard%20in%20use", ControlReplyLine{"result", "keyboard in use", 7}},
      {"result 255", ControlReplyLine{"result", "", 255}},
      {"", std::nullopt},
      {"\n", std::nullopt},
      {" firmware", std::nullopt},
      {"result", std::nullopt},
      {"result x", std::nullopt},
      {"result -1", std::nullopt},
      {"result 256", std::nullopt},
      {"result 3 two words", std::nullopt},
      {"event key 27", std::nullopt},
      {"error bad%zzescape", std::nullopt},
      {"result 1 cut%4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // When a line is refused, the comparison stops after presence matches, so c.expected is never
    // dereferenced for those cases.
    const std::optional<ControlReplyLine> reply = ParseReplyLine(c.line);
    ASSERT_EQ(reply.has_value(), c.expected.has_value());
    if (!reply) continue;
    EXPECT_EQ(reply->tag, c.expected->tag);
    EXPECT_EQ(reply->text, c.expected->text);
    EXPECT_EQ(reply->code, c.expected->code);
  }
}

TEST(ControlProtocol, ReplyTextsStayOneLineAndComeBackWhole) {
  const std::string text = "the keyboard did not confirm: lighting, key enable\n100% \x1b[2J 宏";
  const std::string line = EncodeReplyLine("error", text);
  const std::string result = EncodeResultLine(3, text);
  for (const std::string& encoded : {line, result}) {
    // find('\n') equal to size() - 1 means the only newline is the line's last character. The
    // newline and escape byte inside the text must therefore have been escaped.
    EXPECT_EQ(encoded.find('\n'), encoded.size() - 1) << encoded;
  }
  const auto error = ParseReplyLine(line);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->tag, "error");
  EXPECT_EQ(error->text, text);
  const auto final = ParseReplyLine(result);
  ASSERT_TRUE(final);
  EXPECT_EQ(final->tag, "result");
  EXPECT_EQ(final->code, 3);
  EXPECT_EQ(final->text, text);
}

TEST(ControlProtocol, HexCarriesBytesAndRefusesWhatIsNotHex) {
  const std::vector<uint8_t> bytes = {0x00, 0x01, 0x7F, 0x80, 0xFF};
  // HexEncode writes lower case, while HexDecode accepts either case. Empty input decodes to an
  // empty vector rather than a failure. An odd length, a non-hex digit, a 0x prefix or a leading
  // space is refused.
  EXPECT_EQ(HexEncode(bytes), "00017f80ff");
  EXPECT_EQ(HexDecode("00017F80ff"), bytes);
  EXPECT_EQ(HexDecode(""), std::vector<uint8_t>{});
  for (const char* bad : {"0", "0g", "0x00", " 00", "000"}) {
    EXPECT_FALSE(HexDecode(bad)) << bad;
  }
}

}  // namespace
}  // namespace tarsel
