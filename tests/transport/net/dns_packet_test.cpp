// DNS packets: exact query bytes for a table of names, reply fixtures (compression, CNAME first, mixed
// records, RCODE 3, TC, 60 MX answers) and hostile replies that must be rejected whole.

#include "transport/net/dns_packet.h"

#include "tests/transport/dns_fixtures.h"

#include <gtest/gtest.h>

#include <string>

using namespace dns_fixtures;

namespace {

struct QueryCase {
    const char* name;
    QByteArray domain;
    QByteArray qname;   // expected wire name; empty = invalid
};

void PrintTo(const QueryCase& c, std::ostream* os)
{
    *os << c.name;
}

class DnsQueryBytesTest : public ::testing::TestWithParam<QueryCase> {};

TEST_P(DnsQueryBytesTest, BuildsExactBytesOrRefuses)
{
    const QueryCase& c = GetParam();
    // The ID 0x1234 becomes the first two bytes of the expected header.
    const auto query = dns::buildQuery(0x1234, c.domain);
    if (c.qname.isEmpty()) {
        EXPECT_FALSE(query.has_value());
        return;
    }
    ASSERT_TRUE(query.has_value());
    // Header: ID, flags 0x0100 (recursion desired), one question, no other records. After the name
    // come QTYPE 15 (MX) and QCLASS 1 (IN).
    const QByteArray expected = QByteArray::fromHex("123401000001000000000000") + c.qname + QByteArray::fromHex("000f0001");
    // Comparing spaced hex makes a failure show which byte differs.
    EXPECT_EQ(query->toHex(' '), expected.toHex(' '));
}

// 63 is the largest length a DNS label may have.
QByteArray label63() { return QByteArray(63, 'a'); }
// 253 characters: three labels of 63 and one of 61, joined by dots.
QByteArray name253() { return label63() + "." + label63() + "." + label63() + "." + QByteArray(61, 'b'); }
// Each label is preceded by its length byte, 0x3f for 63 and 0x3d for 61, and the root's zero byte
// ends the name: 255 bytes in all.
QByteArray wire253()
{
    return "\x3f" + label63() + "\x3f" + label63() + "\x3f" + label63() + "\x3d" + QByteArray(61, 'b') + QByteArray(1, '\0');
}

// A trailing dot is accepted as the root. A label of 64, a name of 254, an empty name, a lone dot,
// an empty label and a leading dot are refused.
INSTANTIATE_TEST_SUITE_P(
    Names, DnsQueryBytesTest,
    ::testing::Values(
        QueryCase{"seven_and_three", "example.com", QByteArray("\x07" "example\x03" "com", 12) + QByteArray(1, '\0')},
        QueryCase{"trailing_dot", "example.com.", QByteArray("\x07" "example\x03" "com", 12) + QByteArray(1, '\0')},
        QueryCase{"one_label", "localhost", QByteArray("\x09" "localhost", 10) + QByteArray(1, '\0')},
        QueryCase{"label_of_63", label63() + ".test", "\x3f" + label63() + "\x04test" + QByteArray(1, '\0')},
        QueryCase{"name_of_253", name253(), wire253()},
        QueryCase{"label_of_64", QByteArray(64, 'a') + ".test", {}},
        QueryCase{"name_of_254", name253() + "c", {}},
        QueryCase{"empty", "", {}},
        QueryCase{"only_dot", ".", {}},
        QueryCase{"empty_label", "a..b", {}},
        QueryCase{"leading_dot", ".example.com", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DnsPacketTest, QueryForTwoLabelsOfSevenAndThreeIs29Bytes)
{
    const auto query = dns::buildQuery(1, "example.com");
    ASSERT_TRUE(query);
    // 12 header bytes, 13 name bytes (1+7+1+3+1) and 4 bytes of type and class: 29.
    EXPECT_EQ(query->size(), 29);
    // Flags 0x1000 are the value 2 shifted left by 11 into the opcode field; with false no other
    // flag bit is set, and the four counts follow in order.
    EXPECT_EQ(dns::buildHeader(7, 2, false, 1, 2, 3, 4).toHex(), "0007100000010002000300" "04");
}

TEST(DnsPacketTest, ParsesCompressedMxAnswers)
{
    // Offset 12 is where the question name starts, right after the 12-byte header; both answers'
    // owner names point there. The first exchange is "mx1" followed by a pointer to that name.
    const QByteArray packet = reply(0x4242, 0x8180, "example.com",
                                    {mx(pointerTo(12), 10, label("mx1") + pointerBytes(12)), mx(pointerTo(12), 20, label("mx2") + label("example") + label("com") + root())});
    const auto parsed = dns::parseReply(packet);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->id, 0x4242);
    EXPECT_EQ(parsed->questionName, "example.com");
    EXPECT_EQ(parsed->questionType, 15);
    EXPECT_EQ(parsed->questionClass, 1);
    // 0x8180 sets the response, recursion desired and recursion available bits, with RCODE 0.
    EXPECT_TRUE(parsed->recursionAvailable);
    ASSERT_EQ(parsed->answers.size(), 2);
    EXPECT_EQ(parsed->answers[0].name, "example.com");
    EXPECT_EQ(parsed->answers[0].ttl, 3600u);
    // tag is the index of the record in the array for its type, so the two MX answers get 0 and 1.
    EXPECT_EQ(parsed->answers[0].tag, 0);
    EXPECT_EQ(parsed->answers[1].tag, 1);
    ASSERT_EQ(parsed->mxRecords.size(), 2);
    EXPECT_EQ(parsed->mxRecords[0].preference, 10);
    EXPECT_EQ(parsed->mxRecords[0].exchange, "mx1.example.com");
    EXPECT_EQ(parsed->mxRecords[1].exchange, "mx2.example.com");
}

TEST(DnsPacketTest, CnameFirstHasTagMinusOne)
{
    const QByteArray packet = reply(1, 0x8180, "alias.test",
                                    {record(pointerTo(12), dns::TypeCname, label("real") + label("test") + root()),
                                     mx(label("real") + label("test") + root(), 5, label("mx") + label("test") + root())});
    const auto parsed = dns::parseReply(packet);
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->answers.size(), 2);
    EXPECT_EQ(parsed->answers[0].type, 5);
    // The CNAME (type 5) fills no array and gets -1; the MX after it is still the first MX and
    // gets 0.
    EXPECT_EQ(parsed->answers[0].tag, -1);
    EXPECT_EQ(parsed->answers[1].tag, 0);
    EXPECT_EQ(parsed->mxRecords[0].exchange, "mx.test");
}

TEST(DnsPacketTest, MixedRecordsFillTheirOwnArrays)
{
    // 0x8580 adds the authoritative-answer bit.
    const QByteArray packet = reply(1, 0x8580, "mixed.test",
                                    {a(pointerTo(12), "\x7f\x00\x00\x02"), mx(pointerTo(12), 1, label("m") + root()),
                                     record(pointerTo(12), 16, "\x04text"), a(pointerTo(12), "\x0a\x00\x00\x01")});
    const auto parsed = dns::parseReply(packet);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->authoritative);
    ASSERT_EQ(parsed->answers.size(), 4);
    EXPECT_EQ(parsed->answers[0].tag, 0);
    EXPECT_EQ(parsed->answers[1].tag, 0);
    // Type 16 has no array of its own, so it gets -1; the second A record is index 1 in addresses.
    EXPECT_EQ(parsed->answers[2].tag, -1);
    EXPECT_EQ(parsed->answers[3].tag, 1);
    ASSERT_EQ(parsed->addresses.size(), 2);
    // Addresses are stored with their four bytes in wire order, so comparing raw memory gives back
    // 127.0.0.2.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(&parsed->addresses[0]), 4), QByteArray("\x7f\x00\x00\x02", 4));
    EXPECT_EQ(parsed->mxRecords[0].exchange, "m");
}

TEST(DnsPacketTest, NameErrorAndTruncationAreStoredNotFatal)
{
    // RCODE 3 and, below, the TC bit in 0x8380 are kept as fields; the reply is still parsed and
    // its answers kept.
    const auto nxdomain = dns::parseReply(reply(9, 0x8183, "nowhere.test", {}));
    ASSERT_TRUE(nxdomain);
    EXPECT_EQ(nxdomain->responseCode, 3);
    EXPECT_EQ(nxdomain->anCount, 0);
    const auto truncated = dns::parseReply(reply(9, 0x8380, "big.test", {mx(pointerTo(12), 1, label("m") + root())}));
    ASSERT_TRUE(truncated);
    EXPECT_TRUE(truncated->truncated);
    EXPECT_EQ(truncated->mxRecords.size(), 1);
}

TEST(DnsPacketTest, SkipsEveryQuestionBeforeTheAnswers)
{
    // Two questions and one answer: the parser must walk past both questions to find the answer,
    // and keeps only the first question's name.
    QByteArray packet = header(3, 0x8180, 2, 1);
    packet += question("first.test") + question("second.test");
    packet += mx(pointerTo(12), 7, label("mx") + root());
    const auto parsed = dns::parseReply(packet);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->questionName, "first.test");
    ASSERT_EQ(parsed->mxRecords.size(), 1);
    EXPECT_EQ(parsed->mxRecords[0].preference, 7);
    EXPECT_EQ(parsed->mxRecords[0].exchange, "mx");
}

// Sixty answers are sent and anCount reports all 60, but only the first 50 are stored, so the last
// kept exchange is h49.
TEST(DnsPacketTest, StoresFiftyOfSixtyMxAnswers)
{
    QList<QByteArray> answers;
    for (int i = 0; i < 60; ++i)
        answers.append(mx(pointerTo(12), i, label("h" + QByteArray::number(i)) + root()));
    const auto parsed = dns::parseReply(reply(1, 0x8180, "many.test", answers));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->anCount, 60);
    EXPECT_EQ(parsed->answers.size(), 50);
    EXPECT_EQ(parsed->mxRecords.size(), 50);
    EXPECT_EQ(parsed->mxRecords[49].exchange, "h49");
}

class HostileReplyTest : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileReplyTest, IsRejectedWhole)
{
    EXPECT_FALSE(dns::parseReply(GetParam().packet).has_value());
}

INSTANTIATE_TEST_SUITE_P(Replies, HostileReplyTest, ::testing::ValuesIn(hostileReplies()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DnsPacketTest, EveryPrefixOfAGoodReplyIsSafe)
{
    const QByteArray packet = reply(1, 0x8180, "example.com", {mx(pointerTo(12), 10, label("mx1") + pointerBytes(12))});
    // Every strict prefix, down to zero bytes, must be refused; the full packet is accepted last,
    // which shows the loop truncated a valid reply.
    for (qsizetype size = 0; size < packet.size(); ++size) {
        // A copy of exactly this size, so AddressSanitizer sees any read past it.
        const QByteArray prefix(packet.constData(), size);
        EXPECT_FALSE(dns::parseReply(prefix).has_value()) << size;
    }
    EXPECT_TRUE(dns::parseReply(packet).has_value());
}

}  // namespace
