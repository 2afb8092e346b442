// The scripted loopback peer: QTcpServer / QUdpSocket on the test thread, one script cursor per session.

#include "tests/support/scripted_peer.h"

#include "tests/support/tls_server_session.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <utility>

namespace sorvanta::test {

namespace {

// Ethernet-sized segments and a small receive window, set on the listener so that its connections
// inherit them: a slow reader's backlog then stays with the client instead of megabytes vanishing into
// loopback's 64 KB segments and the kernel's buffers.
void limitKernelBuffers(int descriptor)
{
    const int segment = 1460;
    // The setsockopt results are not checked: a refused option leaves the default buffers in
    // place.
    const int receiveBuffer = 16 * 1024;
    ::setsockopt(descriptor, IPPROTO_TCP, TCP_MAXSEG, &segment, sizeof segment);
    ::setsockopt(descriptor, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
}

}  // namespace

// Which fields a step uses depends on its kind: bytes for Send and ExpectLineEqual, responder for
// Respond, count for ExpectBytes, for Wait (ms) and for ReadSlowly (bytes per read), and the two
// file names for StartTls.
struct ScriptedPeer::Step {
    enum class Kind {
        Send, Respond, ExpectLine, ExpectLineEqual, ExpectBytes, ExpectData, Wait, StopReading, ReadSlowly, Close,
        Reset, Repeat, StartTls, LaterConnections
    };
    Kind kind;
    QByteArray bytes;
    Responder responder;
    int count = 0;
    int interval = 0;                   // readSlowly(): ms between two reads
    QString certificateFile{};          // startTls()
    QString keyFile{};
};

// All sessions share the one m_steps script, but each keeps its own cursor and buffers; UDP has
// exactly one session.
struct ScriptedPeer::Session {
    QPointer<QTcpSocket> socket;        // null for UDP
    QByteArray all;                     // every byte received (decrypted once TLS is up)
    QByteArray wire;                    // every byte received as it came
    std::unique_ptr<TlsServerSession> tls;
    bool tlsUp = false;
    QByteArray unread;                  // received, not yet taken by an expect step
    QList<QNetworkDatagram> pending;    // UDP datagrams not yet taken
    QByteArray last;                    // what the last expect step took
    QHostAddress replyAddress;          // UDP: sender of the last datagram taken
    quint16 replyPort = 0;
    // Index of the next step in m_steps; it is set to m_steps.size() to end the script and to 0 by
    // repeat.
    size_t step = 0;
    bool waiting = false;               // a wait step's timer runs
    bool reading = true;                // cleared by stopReading()
    int readLimit = 0;                  // readSlowly(): bytes taken per read; 0: everything that arrived
    bool finished = false;
    bool gone = false;
};

ScriptedPeer::ScriptedPeer(Protocol protocol, QObject* parent) : QObject(parent), m_protocol(protocol) {}

ScriptedPeer::~ScriptedPeer()
{
    // The sockets' signal handlers point into the sessions, and a socket being destroyed still signals
    // its disconnection: cut the handlers, then free the sockets before the sessions.
    for (const auto& session : m_sessions) {
        // The QPointer reads null if the socket was already deleted, so it is not freed twice.
        if (session->socket) {
            session->socket->disconnect(this);
            delete session->socket;
        }
    }
}

void ScriptedPeer::addStep(Step step)
{
    m_steps.push_back(std::move(step));
}

ScriptedPeer& ScriptedPeer::send(const QByteArray& bytes)
{
    // Aggregate initialisation sets kind, bytes, responder and count; interval and the file names
    // keep their defaults.
    addStep({Step::Kind::Send, bytes, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::respond(Responder responder)
{
    addStep({Step::Kind::Respond, {}, std::move(responder), 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::expectLine()
{
    addStep({Step::Kind::ExpectLine, {}, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::expectLineEqual(const QByteArray& line)
{
    addStep({Step::Kind::ExpectLineEqual, line, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::expectBytes(int count)
{
    addStep({Step::Kind::ExpectBytes, {}, {}, count});
    return *this;
}

ScriptedPeer& ScriptedPeer::expectData()
{
    addStep({Step::Kind::ExpectData, {}, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::wait(int ms)
{
    addStep({Step::Kind::Wait, {}, {}, ms});
    return *this;
}

ScriptedPeer& ScriptedPeer::stopReading()
{
    addStep({Step::Kind::StopReading, {}, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::readSlowly(int bytes, int everyMs)
{
    addStep({Step::Kind::ReadSlowly, {}, {}, bytes, everyMs});
    return *this;
}

ScriptedPeer& ScriptedPeer::close()
{
    addStep({Step::Kind::Close, {}, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::reset()
{
    addStep({Step::Kind::Reset, {}, {}, 0});
    return *this;
}

ScriptedPeer& ScriptedPeer::startTls(const QString& certificateFile, const QString& keyFile)
{
    addStep({Step::Kind::StartTls, {}, {}, 0, 0, certificateFile, keyFile});
    return *this;
}

ScriptedPeer& ScriptedPeer::laterConnections()
{
    addStep({Step::Kind::LaterConnections, {}, {}});
    return *this;
}

ScriptedPeer& ScriptedPeer::repeat()
{
    // Without a step that can return false from runStep, advance() would cycle from repeat back to
    // step 0 forever and never return to the event loop.
    const bool paces = std::any_of(m_steps.begin(), m_steps.end(), [](const Step& step) {
        return step.kind != Step::Kind::Send && step.kind != Step::Kind::Respond;
    });
    Q_ASSERT_X(paces, "ScriptedPeer::repeat", "a repeated script needs a step that waits");
    // Keeps release builds, where Q_ASSERT_X expands to nothing, free of an unused-variable
    // warning.
    Q_UNUSED(paces);
    addStep({Step::Kind::Repeat, {}, {}, 0});
    return *this;
}

bool ScriptedPeer::listen(quint16 port, const QHostAddress& address)
{
    m_address = address;
    if (m_protocol == Protocol::Tcp) {
        m_server = new QTcpServer(this);
        connect(m_server, &QTcpServer::newConnection, this, &ScriptedPeer::acceptConnections);
        if (!m_server->listen(address, port))
            return false;
        // The small buffers are set on the listener only when some step reads slowly; accepted
        // connections inherit them.
        if (readsSlowly())
            limitKernelBuffers(int(m_server->socketDescriptor()));
        // With port 0, serverPort() reports the port the system picked.
        m_port = m_server->serverPort();
        return true;
    }
    m_udp = new QUdpSocket(this);
    if (!m_udp->bind(address, port))
        return false;
    m_port = m_udp->localPort();
    // The UDP session starts at once; a send before any expectData has no reply address yet, so
    // write() drops it.
    m_sessions.push_back(std::make_unique<Session>());
    connect(m_udp, &QUdpSocket::readyRead, this, &ScriptedPeer::readUdp);
    advance(*m_sessions.front());
    return true;
}

size_t ScriptedPeer::laterConnectionsStep() const
{
    const auto marker = std::find_if(m_steps.begin(), m_steps.end(),
                                     [](const Step& step) { return step.kind == Step::Kind::LaterConnections; });
    // Gives the index just past the marker: steps [send, expectLine, laterConnections, send] give
    // 3; without a marker it gives 0, so later connections replay the whole script.
    return marker == m_steps.end() ? 0 : size_t(marker - m_steps.begin()) + 1;
}

bool ScriptedPeer::readsSlowly() const
{
    return std::any_of(m_steps.begin(), m_steps.end(),
                       [](const Step& step) { return step.kind == Step::Kind::ReadSlowly; });
}

int ScriptedPeer::finishedCount() const
{
    int count = 0;
    for (const auto& session : m_sessions)
        count += session->finished ? 1 : 0;
    return count;
}

int ScriptedPeer::disconnectedCount() const
{
    int count = 0;
    for (const auto& session : m_sessions)
        count += session->gone ? 1 : 0;
    return count;
}

QByteArray ScriptedPeer::received(int connection) const
{
    // An out-of-range index gives an empty array rather than failing.
    if (connection < 0 || connection >= int(m_sessions.size()))
        return {};
    return m_sessions[size_t(connection)]->all;
}

QByteArray ScriptedPeer::receivedAll() const
{
    QByteArray all;
    for (const auto& session : m_sessions)
        all += session->all;
    return all;
}

QByteArray ScriptedPeer::wireBytes(int connection) const
{
    if (connection < 0 || connection >= int(m_sessions.size()))
        return {};
    return m_sessions[size_t(connection)]->wire;
}

bool ScriptedPeer::tlsEstablished(int connection) const
{
    return connection >= 0 && connection < int(m_sessions.size()) && m_sessions[size_t(connection)]->tlsUp;
}

void ScriptedPeer::acceptConnections()
{
    // Drains every pending connection, since one newConnection signal may stand for several.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_sessions.push_back(std::make_unique<Session>());
        Session* session = m_sessions.back().get();
        session->socket = socket;
        // Only the first accepted connection starts at step 0; each later one starts after the
        // laterConnections marker, or at 0 when there is none.
        if (m_sessions.size() > 1)
            session->step = laterConnectionsStep();
        // The lambdas keep a raw Session pointer; it stays valid as m_sessions grows because only
        // the unique_ptrs move, and the destructor cuts these connections before the sessions are
        // freed.
        connect(socket, &QTcpSocket::readyRead, this, [this, session] { readTcp(*session); });
        connect(socket, &QTcpSocket::disconnected, this, [this, session] {
            // Bytes still buffered are read before gone is set, so received() is complete by the
            // time disconnectedCount() counts this connection.
            readTcp(*session);
            session->gone = true;
        });
        advance(*session);
    }
}

void ScriptedPeer::readTcp(Session& session)
{
    // After stopReading nothing more is pulled, and in slow mode only the timer reads, so
    // readyRead must not drain the buffer.
    if (!session.socket || !session.reading || session.readLimit > 0)
        return;
    arrive(session, session.socket->readAll());
}

// One paced read: Qt buffers at most readLimit bytes, so the rest waits in the kernel and the client's
// sends back up.
void ScriptedPeer::readTcpSlowly(Session& session)
{
    if (!session.socket || !session.reading)
        return;
    // Takes at most readLimit bytes and may take none; pacedRead is still emitted, with 0.
    const QByteArray bytes = session.socket->read(session.readLimit);
    arrive(session, bytes);
    emit pacedRead(bytes.size());
}

// Bytes from the wire: through the TLS engine while it runs (a failed handshake leaves them as they are).
void ScriptedPeer::arrive(Session& session, const QByteArray& bytes)
{
    // wire is appended before any decryption, so it keeps the TLS records as they came.
    session.wire += bytes;
    if (!session.tls || session.tls->failed()) {
        take(session, bytes);
        return;
    }
    session.tls->feed(bytes);
    const bool wasUp = session.tlsUp;
    // The handshake is driven on every arrival, so it progresses as the client's records come in;
    // its output goes back to the client on the next line.
    session.tlsUp = session.tls->handshake();
    if (session.socket)
        session.socket->write(session.tls->takeOutgoing());
    take(session, session.tls->readAll());
    // take() advances only when plaintext arrived, so the step waiting in StartTls is resumed here
    // when the handshake has just completed.
    if (session.tlsUp != wasUp)
        advance(session);
}

void ScriptedPeer::take(Session& session, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    session.all += bytes;
    session.unread += bytes;
    advance(session);
}

void ScriptedPeer::readUdp()
{
    Session& session = *m_sessions.front();
    while (m_udp->hasPendingDatagrams()) {
        QNetworkDatagram datagram = m_udp->receiveDatagram();
        // Each datagram is recorded as it arrives, whether or not the script ever takes it.
        session.all += datagram.data();
        m_datagrams.append(datagram.data());
        m_datagramPorts.append(quint16(datagram.senderPort()));
        session.pending.append(std::move(datagram));
    }
    advance(session);
}

void ScriptedPeer::advance(Session& session)
{
    // Stops when the script ends, when a wait timer runs, or when a step needs more input; the
    // next arrival or the timer calls advance again.
    while (!session.finished && !session.waiting && session.step < m_steps.size()) {
        if (!runStep(session, m_steps[session.step]))
            return;
    }
    // Close, Reset and LaterConnections jump the cursor to the end and so finish the session;
    // Repeat sets it to 0, so a repeating session never finishes.
    if (session.step >= m_steps.size())
        session.finished = true;
}

bool ScriptedPeer::runStep(Session& session, const Step& step)
{
    using Kind = Step::Kind;
    switch (step.kind) {
    case Kind::Send:
        write(session, step.bytes);
        break;
    case Kind::Respond:
        // The responder gets the chunk the last expect step took, or an empty array if none has
        // run yet.
        write(session, step.responder(session.last));
        break;
    case Kind::ExpectLine: {
        const qsizetype end = session.unread.indexOf('\n');
        if (end < 0)
            return false;
        // The taken line keeps its LF, and any CR before it.
        session.last = session.unread.left(end + 1);
        session.unread.remove(0, end + 1);
        break;
    }
    case Kind::ExpectLineEqual:
        // Lines that differ are discarded: unread "a\r\n.\r\nb" with line ".\r\n" drops "a\r\n",
        // takes ".\r\n" and leaves "b". Without a complete line the step waits, and lines already
        // dropped stay dropped.
        for (;;) {
            const qsizetype end = session.unread.indexOf('\n');
            if (end < 0)
                return false;
            session.last = session.unread.left(end + 1);
            session.unread.remove(0, end + 1);
            if (session.last == step.bytes)
                break;
        }
        break;
    case Kind::ExpectBytes:
        if (session.unread.size() < step.count)
            return false;
        session.last = session.unread.left(step.count);
        session.unread.remove(0, step.count);
        break;
    case Kind::ExpectData:
        if (m_protocol == Protocol::Udp) {
            if (session.pending.isEmpty())
                return false;
            const QNetworkDatagram datagram = session.pending.takeFirst();
            session.last = datagram.data();
            session.replyAddress = datagram.senderAddress();
            session.replyPort = quint16(datagram.senderPort());
        } else {
            if (session.unread.isEmpty())
                return false;
            // Takes everything buffered in one chunk and leaves unread empty.
            session.last = std::exchange(session.unread, {});
        }
        break;
    case Kind::Wait:
        session.waiting = true;
        // This branch returns false, so the timer, not the loop below, moves the cursor on; the
        // timer is bound to this, and the captured session lives as long as the peer.
        QTimer::singleShot(step.count, this, [this, &session] {
            session.waiting = false;
            ++session.step;
            advance(session);
        });
        return false;
    case Kind::StopReading:
        // Qt then stops taking bytes from the kernel once its one-byte buffer is full.
        session.reading = false;
        if (session.socket)
            session.socket->setReadBufferSize(1);
        break;
    case Kind::ReadSlowly:
        if (session.socket) {
            session.readLimit = step.count;
            // Capping Qt's buffer at the per-read size keeps the rest in the kernel; the timer is
            // a child of the socket, so it is deleted along with it.
            session.socket->setReadBufferSize(step.count);
            auto* timer = new QTimer(session.socket);
            connect(timer, &QTimer::timeout, this, [this, &session] { readTcpSlowly(session); });
            timer->start(step.interval);
        }
        break;
    case Kind::Close:
    case Kind::Reset:
        if (session.socket) {
            if (step.kind == Kind::Reset) {
                // Lingering on with a timeout of 0 makes the close send RST instead of FIN.
                const linger option{1, 0};
                ::setsockopt(int(session.socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &option,
                             sizeof option);
                session.socket->abort();
            } else {
                session.socket->disconnectFromHost();
            }
        }
        // Setting the cursor to the end and returning true lets advance() mark the session
        // finished.
        session.step = m_steps.size();
        return true;
    case Kind::LaterConnections:
        session.step = m_steps.size();
        return true;
    case Kind::Repeat:
        session.step = 0;
        return true;
    case Kind::StartTls:
        if (!session.tls) {
            // Bytes received but not yet taken are the start of the client's handshake, so they
            // are fed to the engine first.
            session.tls = std::make_unique<TlsServerSession>(step.certificateFile, step.keyFile);
            session.tls->feed(std::exchange(session.unread, {}));
        }
        session.tlsUp = session.tls->handshake();
        if (session.socket)
            session.socket->write(session.tls->takeOutgoing());
        // The session stays on this step until the handshake completes; arrive() then calls
        // advance() to resume it.
        if (!session.tlsUp)
            return false;
        break;
    }
    ++session.step;
    return true;
}

void ScriptedPeer::write(Session& session, const QByteArray& bytes)
{
    // Once the handshake is up, outgoing bytes are encrypted and the resulting records are
    // written.
    if (session.socket && session.tlsUp) {
        session.tls->write(bytes);
        session.socket->write(session.tls->takeOutgoing());
    } else if (session.socket)
        session.socket->write(bytes);
    else if (m_udp && !session.replyAddress.isNull())
        m_udp->writeDatagram(bytes, session.replyAddress, session.replyPort);
}

}  // namespace sorvanta::test
