// The server: one thread, one io_context. A Http serves plain requests on a
// connection until it upgrades; a Socket is a browser's WebSocket; a Quiz is
// a running lexor and its terminal, which outlives a Socket by the grace.
#include "web/webserver.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>

#include "web/weblog.h"
#include "web/webpath.h"
#include "web/webpty.h"
#include "web/webquizzes.h"
#include "web/websession.h"
#include "web/webtrust.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Serves the quiz pages and joins browsers to lexor processes. A connection starts in Http, which
// answers GET requests or, for an upgrade on a quiz, moves its stream into a Socket. The Socket's
// first message leads to Server::Join, which resumes a Quiz by its key or starts one; then keys go
// through Quiz::Input to the terminal, and read_pty sends the screen back through Socket::Output.
// The session table says when a quiz is due to end, and one timer acts on it. Handlers share this
// state without locks because a single thread runs them, and they keep their objects alive by
// capturing a shared_ptr.
constexpr auto HEAD_TIME = std::chrono::seconds(10);      // to send a request head
constexpr auto PING_EVERY = std::chrono::seconds(20);
constexpr auto SILENCE_LIMIT = std::chrono::seconds(60);  // then the browser counts as gone
constexpr auto KILL_AFTER = std::chrono::seconds(10);     // a quiz deaf to SIGHUP is killed
constexpr size_t MESSAGE_MAX = 4096;
constexpr size_t HEADER_MAX = 8192;
constexpr size_t INPUT_MAX = 65536;       // keys waiting for a quiz that does not read
constexpr size_t OUTPUT_HIGH = 65536;     // screen bytes waiting for a slow browser
constexpr off_t PAGE_FILE_MAX = 16 << 20;

// Session times are milliseconds of the steady clock. ScheduleDue turns them back into time points
// of that same clock, so both must change together.
int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

struct Server;
class Socket;

// A running lexor, its terminal and its place in the session table.
class Quiz : public std::enable_shared_from_this<Quiz> {
public:
    Quiz(Server& srv, uint64_t id, QuizProcess proc, std::string name, std::string client);
    void Start() { read_pty(); }
    void Attach(const std::shared_ptr<Socket>& sock);
    void Detach(const Socket* sock);
    void Input(const std::string& bytes);
    void Resume() { read_pty(); }
    void Hangup(SessionEnd how);
    void Exited(int status);
    uint64_t Id;
    pid_t Pid;
    std::string Name, Client;

private:
    void read_pty();
    void write_input();
    void finish_if_done();

    Server& srv;
    net::posix::stream_descriptor master;
    // Weak, while Socket::quiz is strong: two strong pointers would keep both objects alive for
    // good.
    std::weak_ptr<Socket> socket;
    std::array<char, 8192> buf;
    // New keys gather in input while writing_input belongs to the running write, whose buffer must
    // not change until it completes.
    std::string input, writing_input;
    // pty_closed and exited may come in either order, and the session ends when both are set. hung
    // is set once by Hangup and stops further input.
    bool reading = false, writing = false, pty_closed = false, exited = false, finished = false,
         hung = false;
    int status = 0;
    SessionEnd how = SessionEnd::QUIZ_ENDED;
    net::steady_timer kill_timer;
};

// A browser's WebSocket. Its first message says which session it wants;
// then binary messages are keys, and the screen's bytes go back as binary.
// Text messages from the server: "key KEY", and before it closes the socket
// "end" (the quiz ended), "taken" (another browser has the session), "full"
// or "error".
class Socket : public std::enable_shared_from_this<Socket> {
public:
    Socket(Server& srv, beast::tcp_stream&& stream, std::string quiz, std::string student,
           std::string client);
    void Accept(const http::request<http::string_body>& req);
    void Output(const char* data, size_t n) { queue(false, std::string(data, n)); }
    void Control(const std::string& word) { queue(true, word); }
    void Finish(const std::string& word);
    bool Busy() const { return queued > OUTPUT_HIGH; }
    std::shared_ptr<Quiz> quiz;
    std::string QuizName, Student, Client;

private:
    void read_hello();
    void read_keys();
    void queue(bool text, std::string bytes);
    void write_next();
    void ping_later();
    void gone();

    Server& srv;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer inbuf;
    // The flag is true for a text message. The front element stays in place while it is being
    // written; adding at the back of a deque does not move it.
    std::deque<std::pair<bool, std::string>> out;
    // Bytes in out, including the message being written. Busy compares this with OUTPUT_HIGH.
    size_t queued = 0;
    // closing refuses new messages but lets the queued ones go out; close_sent marks that the
    // closing handshake has begun; is_gone means that reading has failed.
    bool writing = false, closing = false, close_sent = false, is_gone = false, pinging = false;
    Clock::time_point heard;
    net::steady_timer ping;
};

// Lives in WebServe until the loop has ended, so handlers may hold plain references to it. ioc is
// declared before the acceptor, the signal sets and the timer because they are constructed from
// it.
struct Server {
    Server(const WebOptions& o, const WebPlaces& p)
        : opts(o), places(p), acceptor(ioc), stops(ioc, SIGTERM, SIGINT), children(ioc, SIGCHLD),
          due(ioc) {
        table.MaxSessions = opts.MaxSessions;
        // The options are in seconds, the table in milliseconds: a grace of 90 becomes 90000.
        // Widening to 64 bits comes before the multiplication.
        table.GraceMs = int64_t(opts.Grace) * 1000;
        table.MaxLengthMs = int64_t(opts.MaxLength) * 1000;
    }
    void Join(const std::shared_ptr<Socket>& sock, const std::string& keytext);
    void Ended(uint64_t id);
    void ScheduleDue();
    void Stop();
    void Reap();

    WebOptions opts;
    WebPlaces places;
    net::io_context ioc;
    tcp::acceptor acceptor;
    net::signal_set stops, children;
    net::steady_timer due;
    SessionTable table;
    std::map<uint64_t, std::shared_ptr<Quiz>> quizzes;
    int page_dir = -1;
    bool stopping = false;
};

// ---- Quiz

Quiz::Quiz(Server& s, uint64_t id, QuizProcess proc, std::string name, std::string client)
    : Id(id), Pid(proc.Pid), Name(std::move(name)), Client(std::move(client)), srv(s),
      master(s.ioc, proc.Master), kill_timer(s.ioc) {}

void Quiz::Attach(const std::shared_ptr<Socket>& sock) {
    // The old browser is told before it is replaced. When its connection ends later, its Detach
    // finds another socket here and leaves the session alone.
    if (auto old = socket.lock(); old && old != sock) old->Finish("taken");
    socket = sock;
    sock->quiz = shared_from_this();
    SessionAttach(srv.table, Id);
    srv.ScheduleDue();
}

void Quiz::Detach(const Socket* sock) {
    // A socket that was replaced, or one whose quiz has finished, must not start the grace period
    // of the session.
    if (finished || socket.lock().get() != sock) return;
    socket.reset();
    SessionDetach(srv.table, Id, now_ms());
    WebLog("drop client=%s quiz=%s pid=%d", Client.c_str(), Name.c_str(), int(Pid));
    srv.ScheduleDue();
    // Reading may have paused because this browser was slow. Its writes will no longer call
    // Resume, so the reading is started again here, now dropping the bytes.
    read_pty();
}

// Reads the screen's bytes while the browser keeps up; with no browser
// attached they are dropped, so the quiz never blocks on its terminal.
void Quiz::read_pty() {
    // Start, Resume, Detach and the read handler may all call this, but there is one buf, so a
    // second read must not start while one is running.
    if (reading || pty_closed) return;
    // The limit is tested before a read, so the queue can pass it by one: with 65000 bytes queued
    // a read of 8192 still starts and brings 73192, and reading then pauses until a finished write
    // leaves 65536 or less.
    if (auto sock = socket.lock(); sock && sock->Busy()) return;
    reading = true;
    master.async_read_some(net::buffer(buf), [self = shared_from_this()](beast::error_code ec, size_t n) {
        self->reading = false;
        // An error is also the ordinary end: on Linux the master side fails with EIO once the last
        // process has closed the terminal.
        if (ec) {
            self->pty_closed = true;
            self->finish_if_done();
            return;
        }
        if (auto sock = self->socket.lock()) sock->Output(self->buf.data(), n);
        self->read_pty();
    });
}

void Quiz::Input(const std::string& bytes) {
    // A message that does not fit is dropped whole, not cut: with 65000 bytes waiting, 500 more
    // are taken and 600 are not. Bytes already in writing_input do not count.
    if (hung || pty_closed || input.size() + bytes.size() > INPUT_MAX) return;
    input += bytes;
    write_input();
}

void Quiz::write_input() {
    if (writing || input.empty() || pty_closed) return;
    writing = true;
    // The swap hands over everything gathered so far as one write; keys that arrive meanwhile go
    // out when the handler calls write_input again.
    writing_input.swap(input);
    input.clear();
    net::async_write(master, net::buffer(writing_input), [self = shared_from_this()](beast::error_code, size_t) {
        self->writing = false;
        self->writing_input.clear();
        self->write_input();
    });
}

// SIGHUP, as a closed terminal gives it: the quiz writes its ABORTED report
// and ends. One that does not end is killed.
void Quiz::Hangup(SessionEnd why) {
    // The first reason given is the one logged. After exited the process has been reaped and its
    // number may belong to another process, so it must not be signalled.
    if (hung || exited) return;
    hung = true;
    how = why;
    SessionEnding(srv.table, Id);
    kill(Pid, SIGHUP);
    kill_timer.expires_after(KILL_AFTER);
    kill_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
        // Cancelling sets ec, but a handler already queued at that moment runs without it, so
        // exited is tested as well.
        if (!ec && !self->exited) kill(self->Pid, SIGKILL);
    });
}

void Quiz::Exited(int st) {
    exited = true;
    status = st;
    finish_if_done();
}

// Ends the session once the program is reaped and its terminal read to the end.
void Quiz::finish_if_done() {
    // The last screen bytes can still be unread when the process is reaped, and the terminal can
    // close before that. Whichever comes second passes this test, and finished keeps the rest from
    // running twice.
    if (finished || !exited || !pty_closed) return;
    finished = true;
    kill_timer.cancel();
    char result[32];
    if (WIFSIGNALED(status)) std::snprintf(result, sizeof result, "signal=%d", WTERMSIG(status));
    else std::snprintf(result, sizeof result, "status=%d", WEXITSTATUS(status));
    WebLog("end client=%s quiz=%s pid=%d how=%s %s", Client.c_str(), Name.c_str(), int(Pid),
           SessionEndText(how), result);
    // The terminal has been read to its end, so "end" is queued behind the last screen bytes and
    // the browser gets the final screen first.
    if (auto sock = socket.lock()) sock->Finish("end");
    socket.reset();
    beast::error_code ignored;
    master.close(ignored);
    // This drops the map's reference to the quiz. The object outlives the call because the caller
    // holds another: self in the read handler, or the copied map in Reap.
    srv.Ended(Id);
}

// ---- Socket

Socket::Socket(Server& s, beast::tcp_stream&& stream, std::string quizname, std::string student,
               std::string client)
    : QuizName(std::move(quizname)), Student(std::move(student)), Client(std::move(client)), srv(s),
      ws(std::move(stream)), heard(Clock::now()), ping(s.ioc) {}

void Socket::Accept(const http::request<http::string_body>& req) {
    // The time limit Http set for the request would otherwise go on running and cut the WebSocket
    // off. From here the WebSocket's own timeouts apply, with the idle one off because ping_later
    // watches for silence.
    beast::get_lowest_layer(ws).expires_never();
    websocket::stream_base::timeout t{};
    t.handshake_timeout = HEAD_TIME;
    t.idle_timeout = websocket::stream_base::none();
    t.keep_alive_pings = false;
    ws.set_option(t);
    ws.read_message_max(MESSAGE_MAX);
    // Pings and pongs count as signs of life. The callback is stored in ws, a member of this
    // object, so capturing a shared_ptr would make the Socket own itself.
    ws.control_callback([this](websocket::frame_type, beast::string_view) { heard = Clock::now(); });
    ws.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
        if (ec) return;
        self->ping_later();
        self->read_hello();
    });
}

void Socket::read_hello() {
    ws.async_read(inbuf, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return self->gone();
        self->heard = Clock::now();
        std::string msg = beast::buffers_to_string(self->inbuf.data());
        self->inbuf.consume(self->inbuf.size());
        // A message shorter than five characters compares unequal and is turned away too.
        if (!self->ws.got_text() || msg.compare(0, 5, "hello") != 0) return self->Finish("error");
        // The key starts after "hello" and one separator: "hello abc" gives "abc", while a plain
        // "hello" gives an empty text.
        self->srv.Join(self, msg.size() > 6 ? msg.substr(6) : "");
        // Reading goes on even if Join turned the browser away, since a failed read is what leads
        // to gone().
        self->read_keys();
    });
}

void Socket::read_keys() {
    ws.async_read(inbuf, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) return self->gone();
        self->heard = Clock::now();
        // Later text messages are ignored, though they still count as being heard from.
        if (!self->ws.got_text() && self->quiz) self->quiz->Input(beast::buffers_to_string(self->inbuf.data()));
        // async_read appends to the buffer, so without this the next message would begin with the
        // old keys.
        self->inbuf.consume(self->inbuf.size());
        self->read_keys();
    });
}

void Socket::Finish(const std::string& word) {
    if (closing) return;
    // The word must be queued before closing is set, because queue() refuses messages after that.
    Control(word);
    closing = true;
    write_next();
}

void Socket::queue(bool text, std::string bytes) {
    if (closing || is_gone) return;
    queued += bytes.size();
    out.emplace_back(text, std::move(bytes));
    write_next();
}

void Socket::write_next() {
    // A WebSocket stream allows one write at a time; the handler below starts the next.
    if (writing || is_gone) return;
    if (out.empty()) {
        // The close waits until the queue is empty, so that queued screen bytes and the final word
        // still reach the browser.
        if (closing && !close_sent) {
            close_sent = true;
            ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) {});
        }
        return;
    }
    writing = true;
    ws.text(out.front().first);
    // The buffer points into the front string, which is therefore removed in the handler and not
    // before.
    ws.async_write(net::buffer(out.front().second), [self = shared_from_this()](beast::error_code ec, size_t) {
        self->writing = false;
        self->queued -= self->out.front().second.size();
        self->out.pop_front();
        if (ec) {
            beast::error_code ignored;
            // Closing the connection makes the pending read fail, and that read calls gone(), so
            // the cleanup stays in one place.
            beast::get_lowest_layer(self->ws).socket().close(ignored);
            return;
        }
        // Quiz reading that paused on a full queue has no other trigger while this browser stays
        // attached.
        if (self->quiz && !self->Busy()) self->quiz->Resume();
        self->write_next();
    });
}

// A ping every 20 s; a browser heard from for 60 s is dropped.
void Socket::ping_later() {
    ping.expires_after(PING_EVERY);
    ping.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || self->is_gone) return;
        // Tested at each tick, so the drop comes up to 20 s after the limit. Last heard at second
        // 5, the browser has been silent for 55 s at the tick of second 60 and stays; at second 80
        // it is 75 s and it is dropped.
        if (Clock::now() - self->heard > SILENCE_LIMIT) {
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws).socket().close(ignored);
            return;
        }
        // A new ping waits until the previous one has been sent, and none follows the start of a
        // close.
        if (!self->pinging && !self->close_sent) {
            self->pinging = true;
            self->ws.async_ping({}, [self](beast::error_code) { self->pinging = false; });
        }
        self->ping_later();
    });
}

void Socket::gone() {
    if (is_gone) return;
    is_gone = true;
    // The waiting timer handler holds a reference to this Socket; cancelling lets it go now
    // instead of at the next tick.
    ping.cancel();
    if (quiz) quiz->Detach(this);
    quiz.reset();
}

// ---- Plain requests

using Request = http::request<http::string_body>;
using Response = http::response<http::string_body>;

Response page_response(const Request& req, http::status status, std::string body,
                       const char* type = "text/html; charset=utf-8") {
    Response res{status, req.version()};
    res.set(http::field::server, "lexweb");
    res.set(http::field::content_type, type);
    res.set(http::field::cache_control, "no-cache");
    res.set("X-Content-Type-Options", "nosniff");
    res.set("X-Frame-Options", "DENY");
    res.set("Referrer-Policy", "no-referrer");
    res.set("Content-Security-Policy",
            "default-src 'self'; style-src 'self' 'unsafe-inline'; frame-ancestors 'none'");
    res.keep_alive(req.keep_alive());
    res.body() = std::move(body);
    // Sets Content-Length from the body, so it must come after the body is in place.
    res.prepare_payload();
    return res;
}

Response refused(const Request& req, http::status status) {
    switch (status) {
    case http::status::forbidden:
        return page_response(req, status, MessagePage("Refused", "This request is not allowed here."));
    case http::status::service_unavailable:
        return page_response(req, status, MessagePage("Full", FULL_TEXT));
    // HTTP requires a 405 response to name the allowed methods in Allow.
    case http::status::method_not_allowed: {
        Response res = page_response(req, status, MessagePage("Not allowed", "Only GET is served here."));
        res.set(http::field::allow, "GET");
        return res;
    }
    default:
        return page_response(req, http::status::not_found,
                             MessagePage("Not found", "There is no such page here."));
    }
}

bool read_page_file(int dir, const std::string& name, std::string* body) {
    int fd = OpenPageFile(dir, name);
    if (fd < 0) return false;
    struct stat st;
    // The size is checked before memory is reserved for the body.
    bool ok = fstat(fd, &st) == 0 && st.st_size <= PAGE_FILE_MAX;
    if (ok) {
        body->resize(size_t(st.st_size));
        size_t got = 0;
        while (ok && got < body->size()) {
            ssize_t n = read(fd, body->data() + got, body->size() - got);
            // A file that shrinks during the reading gives 0 here and fails, instead of being
            // served with zero bytes at its end. An empty file skips the loop and succeeds.
            ok = n > 0;
            if (ok) got += size_t(n);
        }
    }
    close(fd);
    return ok;
}

// A request header's value, or none when the request lacks it.
std::optional<std::string> header_of(const Request& req, const std::string& name) {
    // An empty name stands for a header that is not configured, and counts as absent.
    if (name.empty()) return std::nullopt;
    auto it = req.find(name);
    if (it == req.end()) return std::nullopt;
    return std::string(it->value());
}

class Http : public std::enable_shared_from_this<Http> {
public:
    Http(Server& s, tcp::socket&& sock) : srv(s), stream(std::move(sock)) {
        // The browser may already have disconnected; with an error code the lookup does not throw.
        beast::error_code ec;
        peer = NormalAddress(stream.socket().remote_endpoint(ec).address().to_string());
    }
    void Read();

private:
    void serve();
    void upgrade(const Request& req, const std::string& name, const std::string& student);
    Response answer(const Request& req, const std::string& student);

    Server& srv;
    beast::tcp_stream stream;
    // Kept from one request to the next, since a read may already have taken in the start of the
    // following request.
    beast::flat_buffer buf;
    std::optional<http::request_parser<http::string_body>> parser;
    std::string peer;
};

// Each request head must arrive within HEAD_TIME, the first as the next on a
// kept-alive connection; a slow client is dropped.
void Http::Read() {
    // A parser handles a single message, so each request gets a fresh one.
    parser.emplace();
    parser->header_limit(HEADER_MAX);
    parser->body_limit(MESSAGE_MAX);
    stream.expires_after(HEAD_TIME);
    http::async_read(stream, buf, *parser, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) {
            beast::error_code ignored;
            self->stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
            return;
        }
        self->serve();
    });
}

void Http::serve() {
    Request req = parser->release();
    std::string name, student;
    bool upgrading = websocket::is_upgrade(req);
    Route route = RouteOf(req.target(), &name);
    std::optional<std::string> user = header_of(req, srv.opts.UserHeader);
    Identity id = RequestIdentity(srv.opts, peer, user ? &*user : nullptr, route == Route::QUIZ, &student);
    std::optional<Response> res;
    // The order matters: method and identity are settled before a quiz is looked up, so a refused
    // client gets the same answer whether or not the quiz exists.
    if (req.method() != http::verb::get) res = refused(req, http::status::method_not_allowed);
    else if (id == Identity::REFUSED) res = refused(req, http::status::forbidden);
    else if (upgrading && route == Route::QUIZ) return upgrade(req, name, student);
    else if (upgrading) res = refused(req, http::status::not_found);
    else res = answer(req, student);
    // The write continues after serve returns, so the handler shares ownership of the response.
    auto shared = std::make_shared<Response>(std::move(*res));
    stream.expires_after(HEAD_TIME);
    http::async_write(stream, *shared, [self = shared_from_this(), shared](beast::error_code ec, size_t) {
        // need_eof is true when the response ends with the connection, as when the client did not
        // ask to keep it alive; otherwise the next request is read.
        if (ec || shared->need_eof()) {
            beast::error_code ignored;
            self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            return;
        }
        self->Read();
    });
}

Response Http::answer(const Request& req, const std::string&) {
    std::string name;
    QuizEntry quiz;
    switch (RouteOf(req.target(), &name)) {
    case Route::LIST:
        return page_response(req, http::status::ok, ListPage(QuizList(srv.opts.Folder)));
    case Route::QUIZ:
        if (!QuizFind(srv.opts.Folder, name, &quiz)) break;
        // Tells the student before a terminal page opens. Join tests again, because the last place
        // may be taken in between.
        if (!SessionRoom(srv.table) || srv.stopping) return refused(req, http::status::service_unavailable);
        return page_response(req, http::status::ok, QuizPage(quiz));
    case Route::PAGE_FILE: {
        std::string body;
        if (!read_page_file(srv.page_dir, name, &body)) break;
        Response res = page_response(req, http::status::ok, std::move(body), PageFileType(name));
        // Replaces the "no-cache" that page_response set.
        res.set(http::field::cache_control, "max-age=3600");
        return res;
    }
    case Route::NONE: break;
    }
    return refused(req, http::status::not_found);
}

void Http::upgrade(const Request& req, const std::string& name, const std::string& student) {
    QuizEntry quiz;
    std::optional<Response> res;
    // Browsers let a page of any site open a WebSocket to any server, so the origin has to be
    // compared here.
    if (!OriginAllowed(srv.opts.Origin, req[http::field::origin], req[http::field::host]))
        res = refused(req, http::status::forbidden);
    else if (!QuizFind(srv.opts.Folder, name, &quiz))
        res = refused(req, http::status::not_found);
    if (res) {
        // The handler below does not return to Read, so the response has to announce that the
        // connection ends.
        res->keep_alive(false);
        auto shared = std::make_shared<Response>(std::move(*res));
        http::async_write(stream, *shared, [self = shared_from_this(), shared](beast::error_code, size_t) {
            beast::error_code ignored;
            self->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        });
        return;
    }
    std::optional<std::string> forwarded = header_of(req, "X-Forwarded-For");
    std::string client = ClientAddress(srv.opts, peer, forwarded ? &*forwarded : nullptr);
    // The stream moves into the Socket, so this Http must not use it again; it goes away when its
    // last handler returns.
    auto sock = std::make_shared<Socket>(srv, std::move(stream), name, student, client);
    sock->Accept(req);
}

// ---- Server

void Server::Join(const std::shared_ptr<Socket>& sock, const std::string& keytext) {
    SessionKey key;
    if (KeyFromText(keytext, &key)) {
        // The key is looked up together with the quiz and the student. When nothing is found, the
        // code goes on below and starts a new quiz.
        if (uint64_t id = SessionFind(table, key, sock->QuizName, sock->Student)) {
            // The entry exists because Join adds an id to both the table and this map, and Ended
            // removes it from both.
            std::shared_ptr<Quiz> quiz = quizzes[id];
            // Queued before the quiz is attached, so the key arrives ahead of any screen bytes.
            sock->Control("key " + KeyText(key));
            quiz->Attach(sock);
            // The quiz paints its whole screen again for the new browser.
            kill(quiz->Pid, SIGWINCH);
            WebLog("resume client=%s quiz=%s pid=%d", sock->Client.c_str(), quiz->Name.c_str(), int(quiz->Pid));
            return;
        }
    }
    if (stopping || !SessionRoom(table)) return sock->Finish("full");
    std::string error;
    QuizProcess proc;
    QuizLaunch launch{places.Lexor, opts.Folder, sock->QuizName, sock->Student, places.Path};
    // An empty error is the sign of success here: QuizStart fills it in when it returns false.
    if (!NewSessionKey(&key)) error = "no random key";
    else QuizStart(launch, &proc, &error);
    if (!error.empty()) {
        WebLog("refused client=%s quiz=%s: %s", sock->Client.c_str(), sock->QuizName.c_str(), error.c_str());
        return sock->Finish("error");
    }
    uint64_t id = SessionAdd(table, key, sock->QuizName, sock->Student, now_ms());
    // From here the Quiz owns the terminal's descriptor and closes it when it finishes.
    auto quiz = std::make_shared<Quiz>(*this, id, proc, sock->QuizName, sock->Client);
    quizzes[id] = quiz;
    WebLog("start client=%s quiz=%s pid=%d", sock->Client.c_str(), quiz->Name.c_str(), int(proc.Pid));
    sock->Control("key " + KeyText(key));
    quiz->Attach(sock);
    quiz->Start();
}

void Server::Ended(uint64_t id) {
    SessionRemove(table, id);
    quizzes.erase(id);
    ScheduleDue();
    // While stopping, the loop runs until the last quiz has ended, which leaves time for the
    // reports.
    if (stopping && quizzes.empty()) ioc.stop();
}

// One timer for the whole table, set to the earliest grace or length that
// runs out.
void Server::ScheduleDue() {
    int64_t next = SessionNextDue(table);
    if (next == INT64_MAX) {
        due.cancel();
        return;
    }
    // Setting a new time cancels the wait still pending, and its handler returns on ec. However
    // often this is called, one wait stays in force.
    due.expires_at(Clock::time_point(std::chrono::milliseconds(next)));
    due.async_wait([this](beast::error_code ec) {
        if (ec) return;
        for (const SessionDue& d : SessionsDue(table, now_ms()))
            if (auto it = quizzes.find(d.Id); it != quizzes.end()) it->second->Hangup(d.How);
        ScheduleDue();
    });
}

void Server::Stop() {
    if (stopping) return;
    stopping = true;
    WebLog("stopping: %zu quizzes to end", quizzes.size());
    beast::error_code ignored;
    // New connections stop at once, while open ones are served until the loop ends.
    acceptor.close(ignored);
    if (quizzes.empty()) return ioc.stop();
    // A quiz already being hung up keeps its earlier reason and its running kill timer.
    for (auto& [id, quiz] : std::map<uint64_t, std::shared_ptr<Quiz>>(quizzes)) quiz->Hangup(SessionEnd::SERVER_STOPPED);
}

void Server::Reap() {
    int st;
    pid_t pid;
    // Several children that end close together may raise a single SIGCHLD, so the loop goes on
    // until none is left; WNOHANG keeps it from waiting for those still running.
    while ((pid = waitpid(-1, &st, WNOHANG)) > 0) {
        // Exited may end the session and erase it from quizzes. Walking a copy keeps the iteration
        // valid and the quiz alive during the call.
        for (auto& [id, quiz] : std::map<uint64_t, std::shared_ptr<Quiz>>(quizzes))
            if (quiz->Pid == pid) quiz->Exited(st);
    }
}

void accept_next(Server& srv) {
    srv.acceptor.async_accept([&srv](beast::error_code ec, tcp::socket sock) {
        if (srv.stopping) return;
        if (!ec) {
            // Sends small messages without delay, so that the echo of a key shows promptly.
            sock.set_option(tcp::no_delay(true), ec);
            std::make_shared<Http>(srv, std::move(sock))->Read();
        }
        // A failed accept does not end the chain; the next one is started all the same.
        accept_next(srv);
    });
}

void wait_children(Server& srv) {
    srv.children.async_wait([&srv](beast::error_code ec, int) {
        if (ec) return;
        srv.Reap();
        // A wait serves one signal. One that arrives before this call is kept by the signal set
        // and delivered to the new wait.
        wait_children(srv);
    });
}

}  // namespace

int WebServe(const WebOptions& opts, const WebPlaces& places) {
    // Writing to a connection or terminal whose other side is gone then gives an error instead of
    // ending the server and its quizzes.
    signal(SIGPIPE, SIG_IGN);
    Server srv(opts, places);
    srv.page_dir = open(places.PageFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (srv.page_dir < 0) {
        std::fprintf(stderr, "lexweb: cannot open the page folder %s: %s\n", places.PageFolder.c_str(),
                     std::strerror(errno));
        return 1;
    }
    beast::error_code ec;
    auto address = net::ip::make_address(opts.Host, ec);
    if (ec) {
        std::fprintf(stderr, "lexweb: --listen: %s is no address\n", opts.Host.c_str());
        return 1;
    }
    tcp::endpoint where(address, opts.Port);
    srv.acceptor.open(where.protocol(), ec);
    // Has to precede bind to take effect; it lets a restarted server take its port while old
    // connections are still timing out. Each step runs if the ones before succeeded, so ec holds
    // the first failure.
    if (!ec) srv.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) srv.acceptor.bind(where, ec);
    if (!ec) srv.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        std::fprintf(stderr, "lexweb: cannot listen on %s:%u: %s\n", opts.Host.c_str(), unsigned(opts.Port),
                     ec.message().c_str());
        return 1;
    }
    // The port is read from the acceptor because with port 0 the system chooses one.
    WebLog("serving %s on %s:%u", opts.Folder.c_str(), opts.Host.c_str(), unsigned(srv.acceptor.local_endpoint().port()));
    srv.stops.async_wait([&srv](beast::error_code e, int) {
        if (!e) srv.Stop();
    });
    wait_children(srv);
    accept_next(srv);
    // Returns after ioc.stop(), called by Stop when no quiz is running or by Ended after the last
    // one.
    srv.ioc.run();
    // Collects a child that ended without its SIGCHLD being handled before the loop stopped.
    srv.Reap();
    WebLog("stopped");
    return 0;
}
