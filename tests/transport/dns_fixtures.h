// Builders for DNS reply fixtures and the table of hostile replies, shared by the packet and query tests.
#pragma once

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <vector>

namespace dns_fixtures {

// Big-endian 16 bits: 15 gives 00 0F, 0xC00C gives C0 0C. Bits above 0xFFFF are dropped.
inline QByteArray word(int value)
{
    return QByteArray(1, char((value >> 8) & 0xFF)) + QByteArray(1, char(value & 0xFF));
}
// The length byte is the text's size with no limit applied, so fixtures can carry label lengths
// that a parser must refuse.
inline QByteArray label(const QByteArray& text) { return QByteArray(1, char(text.size())) + text; }
// A zero-length label ends a name.
inline QByteArray root() { return QByteArray(1, '\0'); }
// The top two bits 11 mark a compression pointer, and the offset fills the low 14 bits. For
// example, 12 gives C0 0C and 0x3FFF gives FF FF.
inline QByteArray pointerBytes(int offset) { return word(0xC000 | offset); }
inline QByteArray pointerTo(int offset) { return pointerBytes(offset); }

// "x.test" gives 01 'x' 04 't' 'e' 's' 't' 00, which is 8 bytes. An empty domain splits into one
// empty part, which gives two zero bytes.
inline QByteArray wireName(const QByteArray& domain)
{
    QByteArray wire;
    for (const QByteArray& part : domain.split('.'))
        wire += label(part);
    return wire + root();
}

// Six 16-bit fields, so a header is always 12 bytes and the first question starts at offset 12.
inline QByteArray header(int id, int flags, int qdCount, int anCount, int nsCount = 0, int arCount = 0)
{
    return word(id) + word(flags) + word(qdCount) + word(anCount) + word(nsCount) + word(arCount);
}

// Type 15 (MX) and class 1 (IN). For "x.test" that is 8 + 4 = 12 bytes.
inline QByteArray question(const QByteArray& domain) { return wireName(domain) + word(15) + word(1); }

inline QByteArray record(const QByteArray& ownerWire, int type, const QByteArray& data)
{
    // Class IN, TTL 0x00000E10 (3600 seconds), then RDLENGTH taken from data's real size. This
    // means only hand-built records can carry a false length.
    return ownerWire + word(type) + word(1) + QByteArray::fromHex("00000e10") + word(int(data.size())) + data;
}
inline QByteArray mx(const QByteArray& ownerWire, int preference, const QByteArray& exchangeWire)
{
    return record(ownerWire, 15, word(preference) + exchangeWire);
}
// The array size 5 admits a 4-character literal plus its terminator; only the 4 address bytes are
// used.
inline QByteArray a(const QByteArray& ownerWire, const char (&address)[5])
{
    return record(ownerWire, 1, QByteArray(address, 4));
}

// A response with one question (at offset 12, so pointerTo(12) names it) and the given answers.
inline QByteArray reply(int id, int flags, const QByteArray& domain, const QList<QByteArray>& answers)
{
    // ANCOUNT matches the number of answers given, and QDCOUNT is 1.
    QByteArray packet = header(id, flags, 1, int(answers.size())) + question(domain);
    for (const QByteArray& answer : answers)
        packet += answer;
    return packet;
}

// name becomes the gtest case name, and packet is the whole reply handed to the parser.
struct HostileCase {
    const char* name;
    QByteArray packet;
};

// gtest prints the case name instead of dumping the packet bytes.
inline void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Replies with ID 1 that a parser must reject whole without reading outside them.
inline std::vector<HostileCase> hostileReplies()
{
    // Header bytes 0–11, question bytes 12–23, so the first answer starts at offset 24.
    const QByteArray q = question("x.test");   // 12 bytes, at offset 12
    // A 2-byte owner name pointing at the question's "x.test".
    const QByteArray answerName = pointerTo(12);
    // Five labels of 63 bytes make 5 × 64 + 1 = 321 bytes of name, over DNS's 255-byte limit.
    QByteArray longQuestion;
    for (int i = 0; i < 5; ++i)
        longQuestion += label(QByteArray(63, 'l'));
    longQuestion += root() + word(15) + word(1);
    // Flags 0x8180 set QR (response) with RD and RA; qr_clear's 0x0100 lacks QR, so it reads as a
    // query. In extended_label the byte 0x41 has top bits 01, which is neither a plain length nor
    // a pointer.
    return {
        {"eleven_bytes", header(1, 0x8180, 0, 0).left(11)},
        {"qr_clear", header(1, 0x0100, 1, 0) + q},
        {"self_pointer", header(1, 0x8180, 1, 0) + pointerTo(12) + word(15) + word(1)},
        // The exchange at offset 38 is "a" and then a pointer back to 38.
        {"pointer_loop", header(1, 0x8180, 1, 1) + q + record(answerName, 15, word(1) + label("a") + pointerTo(38))},
        {"pointer_to_itself", header(1, 0x8180, 1, 1) + q + record(answerName, 15, word(1) + pointerTo(38))},
        {"forward_pointer", header(1, 0x8180, 1, 1) + q + record(pointerTo(200), 1, "\x01\x02\x03\x04")},
        {"pointer_past_end", header(1, 0x8180, 1, 1) + q + record(pointerBytes(0x3FFF), 1, "\x01\x02\x03\x04")},
        {"pointer_cut", header(1, 0x8180, 1, 0) + wireName("x").left(2) + QByteArray(1, char(0xC0))},
        {"label_past_end", header(1, 0x8180, 1, 0) + QByteArray(1, char(50)) + "short"},
        {"extended_label", header(1, 0x8180, 1, 0) + QByteArray(1, char(0x41)) + "abc" + root() + word(15) + word(1)},
        {"name_too_long", header(1, 0x8180, 1, 0) + longQuestion},
        {"rdlength_past_end", header(1, 0x8180, 1, 1) + q + answerName + word(1) + word(1) + QByteArray::fromHex("00000e10") + word(1000) + "\x01\x02\x03\x04"},
        {"inflated_ancount", header(1, 0x8180, 1, 65535) + q + mx(answerName, 1, label("m") + root())},
        {"inflated_qdcount", header(1, 0x8180, 65535, 0) + q},
        {"mx_rdata_short", header(1, 0x8180, 1, 1) + q + record(answerName, 15, word(1))},
        {"mx_name_spills", header(1, 0x8180, 1, 1) + q + record(answerName, 15, word(1) + QByteArray(1, char(3))) + "abc" + root()},
        {"a_rdata_short", header(1, 0x8180, 1, 1) + q + record(answerName, 1, "\x01\x02\x03")},
        {"record_header_cut", header(1, 0x8180, 1, 1) + q + answerName + word(15) + word(1)},
    };
}

}  // namespace dns_fixtures
