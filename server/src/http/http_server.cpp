/*
 * Accepts connections and gives each its own session object, which reads a request, has a worker
 * run the handler and writes the answer, then turns to the next request or closes. A session is
 * kept alive by the callbacks of its pending operations; when the last is gone it is destroyed,
 * and its destructor takes it out of the shared state. Work crosses threads by posting: the
 * request goes to the worker pool, and the answer comes back to the connection's executor. Routes
 * and doors are read without a lock, so they must not change once connections are served.
 */
#include "http/http_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>

#include "app/metrics.h"
#include "app/server_log.h"
#include "app/trusted_proxies.h"
#include "http/forwarded_client.h"
#include "http/path_shape.h"
#include "http/websocket_door.h"
#include "net/io_pool.h"

namespace server {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using Parser = http::request_parser<http::string_body>;

// The most one read takes while a kept-alive connection waits for its next request; the header
// reader fetches the rest.
constexpr std::size_t kFirstRead = 4096;
// What a closing connection reads and drops of a request it refused.
constexpr std::size_t kDrainChunk = 16 * 1024;
// Draining ends once this many bytes are dropped or kDrainTime has passed, whichever comes first.
constexpr std::size_t kMostDrained = 4 * 1024 * 1024;
constexpr std::chrono::seconds kDrainTime{1};

struct Route {
    std::string path;
    HttpHandler handler;
};

// The peer's address without its port, or empty when the socket can no longer tell it, as when the
// client has already gone.
std::string addressOf(const tcp::socket& socket)
{
    boost::system::error_code failure;
    const auto endpoint = socket.remote_endpoint(failure);
    if (failure) return {};
    const auto address = endpoint.address();
    // A v4 client of a dual-stack listener is still that v4 address to every limit.
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6()).to_string();
    return address.to_string();
}

// Keeps repeated fields apart and in the order they came, since the proxy chain is read from its
// right end.
std::vector<std::string> valuesOf(const http::fields& fields, std::string_view name)
{
    std::vector<std::string> values;
    const auto [first, last] = fields.equal_range(name);
    for (auto field = first; field != last; ++field) values.emplace_back(field->value());
    return values;
}

} // namespace

// Lets the state hold plain and TLS sessions, which are different template instances, in one map
// and close them alike.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    // Any thread.
    virtual void shutDown() = 0;
};

// What the listener and its sessions share. Sessions and pending accepts hold it by shared_ptr, so
// it can outlive the HttpServer object; io and workers are plain references and must live longer
// still.
class HttpServer::State : public std::enable_shared_from_this<State> {
public:
    State(Options serverOptions, IoPool& ioPool, asio::thread_pool& workerPool)
            : options(std::move(serverOptions)), io(ioPool), workers(workerPool), acceptor(io.at(0))
    {
        // Without metrics both pointers stay null, and their users test for that. They are looked
        // up once here, as their labels do not change.
        if (!options.metrics) return;
        const MetricLabels service{{"service", options.service}};
        openGauge = &options.metrics->gauge("norrik_http_connections_open", "HTTP connections open.", service);
        durations = &options.metrics->histogram("norrik_http_request_seconds",
                                                "Time from a request's first byte to its answer.", service);
    }

    // The handler for path, and whether the path is one the server serves.
    const HttpHandler* find(std::string_view path) const
    {
        // With routes /a/ and /a/b, the path /a/b matches both and the longer wins, /a/c goes to
        // /a/, and /a itself goes to neither. Of two equal routes the first registered stays. A
        // route's path must not be empty, since back() needs a character.
        const Route* best = nullptr;
        for (const auto& route : routes) {
            const bool prefix = route.path.back() == '/';
            const bool matches = prefix ? path.substr(0, route.path.size()) == route.path : path == route.path;
            if (matches && (!best || route.path.size() > best->path.size())) best = &route;
        }
        // The pointer leads into the routes vector, so a route added later could leave it dangling
        // while a worker still uses it.
        return best ? &best->handler : nullptr;
    }

    WebSocketDoor* doorFor(std::string_view path) const
    {
        for (const auto& [doorPath, door] : doors)
            if (doorPath == path) return door.get();
        return nullptr;
    }

    void accept();
    void count(const char* name, const char* help, const MetricLabels& labels)
    {
        // The counter is looked up at each call, since its labels vary with the reason or the
        // status.
        if (!options.metrics) return;
        MetricLabels all{{"service", options.service}};
        all.insert(all.end(), labels.begin(), labels.end());
        options.metrics->counter(name, help, all).add();
    }

    // Only lists the session: openCount was already raised in accept, where the cap is checked,
    // and closed lowers it again.
    void opened(const std::shared_ptr<SessionBase>& session)
    {
        std::lock_guard lock(sessionsLock);
        sessions[session.get()] = session;
        if (openGauge) openGauge->add(1);
    }

    // Called from the session's destructor, on whichever thread drops the last reference, hence
    // the lock.
    void closed(SessionBase* session)
    {
        std::lock_guard lock(sessionsLock);
        sessions.erase(session);
        openCount.fetch_sub(1);
        if (openGauge) openGauge->add(-1);
    }

    Options options;
    IoPool& io;
    asio::thread_pool& workers;
    std::vector<Route> routes;
    std::vector<std::pair<std::string, std::shared_ptr<WebSocketDoor>>> doors;
    tcp::acceptor acceptor;
    int port = 0;
    std::atomic<std::size_t> openCount{0};
    // Set once by stop; it ends the accept loop and turns off keep-alive.
    std::atomic<bool> stopped{false};
    std::mutex sessionsLock;
    // Weak, so that the map keeps no finished session alive. A session holds the state strongly,
    // and strong pointers both ways would free neither.
    std::map<SessionBase*, std::weak_ptr<SessionBase>> sessions;
    Gauge* openGauge = nullptr;
    Histogram* durations = nullptr;
};

namespace {

// A chain of steps in which each callback starts the next: header, body, dispatch, write, then the
// next header or the drain. At most one read or write is pending at a time, so one buffer and one
// deadline serve them all. Each callback holds self, which keeps the session alive while its
// operation is pending.
template <class Stream> class Session : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
public:
    static constexpr bool kTls = !std::is_same_v<Stream, beast::tcp_stream>;

    Session(std::shared_ptr<HttpServer::State> state, Stream stream, std::string peer)
            : state_(std::move(state)), limits_(state_->options.limits), stream_(std::move(stream)),
              peer_(std::move(peer))
    {}
    // A session is counted out here, whichever path ended it, so the steps need not do it
    // themselves.
    ~Session() override { state_->closed(this); }

    void run()
    {
        // The handshake has its own deadline. When it fails there is no channel to answer on, so
        // the connection is just closed.
        if constexpr (kTls) {
            lowest().expires_after(limits_.tlsHandshakeTimeout);
            stream_.async_handshake(asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](const boost::system::error_code& failure) {
                                        if (failure) {
                                            self->state_->count("norrik_http_closed_total",
                                                                "HTTP connections closed early.",
                                                                {{"reason", "tls_handshake"}});
                                            return self->closeNow();
                                        }
                                        self->readHeader();
                                    });
        } else {
            readHeader();
        }
    }

    // The context the connection lives on.
    asio::any_io_executor executor() { return lowest().get_executor(); }

    void shutDown() override
    {
        // Posted because the stream may only be touched from its own executor. Closing the socket
        // makes a pending read or write fail, and its callback then lets go of the session.
        asio::post(lowest().get_executor(), [self = this->shared_from_this()] { self->closeNow(); });
    }

private:
    // The deadlines and the socket belong to the TCP layer, which lies beneath TLS when there is
    // one.
    beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

    // A kept-alive connection may idle; once the next request's first byte is in, its header
    // block has the header deadline.
    void awaitNextRequest()
    {
        // Bytes left in the buffer belong to a request sent without waiting for the last answer.
        // Reading the socket first could then wait for bytes that never come.
        if (buffer_.size() > 0) return readHeader();
        lowest().expires_after(limits_.idleTimeout);
        stream_.async_read_some(
            buffer_.prepare(kFirstRead),
            [self = this->shared_from_this()](const boost::system::error_code& failure, std::size_t n) {
                if (failure) return self->closeNow();
                // Turns prepared space into readable bytes; without it the header reader would
                // miss them.
                self->buffer_.commit(n);
                self->readHeader();
            });
    }

    void readHeader()
    {
        started_ = Clock::now();
        // A parser serves one message, so each request gets a new one with its limits set again.
        // buffer_ is kept, as it may already hold this request's first bytes.
        parser_.emplace();
        parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
        parser_->body_limit(limits_.maxBodyBytes);
        // Replaces the handshake or idle deadline. The whole header block must arrive within it,
        // however many reads that takes.
        lowest().expires_after(limits_.headerTimeout);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = this->shared_from_this()](const boost::system::error_code& failure,
                                                                  std::size_t) { self->onHeader(failure); });
    }

    void onHeader(const boost::system::error_code& failure)
    {
        // A client that simply closed gets no answer. The generic failure is tested last, or it
        // would hide the specific reasons.
        if (failure == http::error::end_of_stream || failure == asio::error::eof) return closeNow();
        if (failure == beast::error::timeout) return refuse(408, "header_timeout");
        if (failure == http::error::header_limit) return refuse(431, "header_too_large");
        if (failure == http::error::body_limit) return refuse(413, "body_too_large");
        if (failure) {
            // Nothing of a request has arrived, so there is nothing to answer.
            if (buffer_.size() == 0 && !parser_->got_some()) return closeNow();
            return refuse(400, "bad_request");
        }
        const auto& header = parser_->get();
        // The byte limit alone would let many tiny fields through. With the default, 100 fields
        // pass and 101 are refused.
        if (std::size_t(std::distance(header.begin(), header.end())) > limits_.maxHeaderFields)
            return refuse(431, "too_many_fields");
        if constexpr (!kTls) {
            if (beast::websocket::is_upgrade(header)) {
                const std::string_view target = header.target();
                // The query is cut off before the lookup. An upgrade on a path without a door goes
                // on as an ordinary request.
                if (WebSocketDoor* door = state_->doorFor(target.substr(0, target.find('?')))) return enterDoor(*door);
            }
        }
        // The clock starts before a 100 Continue goes out, so the time that takes counts against
        // the body.
        bodyStarted_ = Clock::now();
        bodyBytes_ = 0;
        if (parser_->is_done()) return dispatch();
        const auto expect = header[http::field::expect];
        if (beast::iequals(expect, "100-continue")) {
            // A client that asked for this may hold its body back until it arrives. The callback
            // holds interim because the write refers to the message until it ends.
            auto interim =
                std::make_shared<http::response<http::empty_body>>(http::status::continue_, header.version());
            lowest().expires_after(limits_.writeTimeout);
            return http::async_write(
                stream_, *interim,
                [self = this->shared_from_this(), interim](const boost::system::error_code& error, std::size_t) {
                    if (error) return self->closeNow();
                    self->readBody();
                });
        }
        readBody();
    }

    // The body's deadline is the sooner of its whole time and the moment it would fall below
    // the least rate if nothing more came.
    void readBody()
    {
        // The time that the bytes so far pay for at the least rate. With the defaults, no bytes
        // give a due time of 2 s (the grace), 10240 bytes give 10 s, and a full 1 MiB would give
        // 1024 s but is capped at 30 s. The max with 1 avoids dividing by zero when the rate is 0.
        const auto rateDue =
            std::chrono::milliseconds(1000 * bodyBytes_ / std::max<std::size_t>(limits_.minimumBodyRate, 1));
        const auto due = bodyStarted_ +
            std::min<std::chrono::milliseconds>(limits_.bodyTimeout, std::max(limits_.bodyGrace, rateDue));
        if (Clock::now() >= due) return refuse(408, "body_too_slow");
        lowest().expires_at(due);
        http::async_read_some(stream_, buffer_, *parser_,
                              [self = this->shared_from_this()](const boost::system::error_code& failure,
                                                                std::size_t n) { self->onBody(failure, n); });
    }

    void onBody(const boost::system::error_code& failure, std::size_t consumed)
    {
        // The parser's own limit covers the body's content; this count also takes in the chunk
        // framing.
        bodyBytes_ += consumed;
        if (failure == http::error::body_limit || bodyBytes_ > limits_.maxBodyBytes)
            return refuse(413, "body_too_large");
        if (failure == beast::error::timeout) return refuse(408, "body_too_slow");
        if (failure == http::error::end_of_stream || failure == asio::error::eof) return closeNow();
        if (failure) return refuse(400, "bad_request");
        // Goes back through readBody, so that the deadline is worked out anew from the new count.
        if (!parser_->is_done()) return readBody();
        dispatch();
    }

    void dispatch()
    {
        auto& message = parser_->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        const std::string_view target = message.target();
        const std::size_t question = target.find('?');
        // Without a '?', question is npos and substr takes the whole target.
        request.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos) request.query = std::string(target.substr(question + 1));
        for (const auto& field : message) request.headers.emplace_back(field.name_string(), field.value());
        request.body = std::move(message.body());
        request.peer = clientAddress(message);
        // Kept in fields for write, which is handed only the answer.
        keepAlive_ = message.keep_alive();
        version_ = message.version();
        head_ = message.method() == http::verb::head;
        // A method Beast does not know is logged as a fixed word, not as the client's text.
        method_ = message.method() == http::verb::unknown ? "<method>" : request.method;
        const HttpHandler* handler = state_->find(request.path);
        if (!handler) {
            // Answered straight from the I/O thread, as no handler has to run.
            loggedPath_ = unknownPathShape(request.path);
            return write(HttpAnswer::text(404, "error=not_found"));
        }
        loggedPath_ = servedPathShape(request.path);
        // The request moves to the worker, but write still needs the path if the answer sets
        // unknownPath.
        path_ = request.path;
        // The handler may wait on storage or on Facebook: never on an I/O thread.
        asio::post(state_->workers, [self = this->shared_from_this(), handler, request = std::move(request)] {
            HttpAnswer answer;
            // A std::exception becomes a 500; its text goes to the log and not to the client.
            try {
                answer = (*handler)(request);
            } catch (const std::exception& failure) {
                logLine("%s: a handler failed: %s", self->state_->options.service.c_str(), failure.what());
                answer = HttpAnswer::text(500, "error=internal");
            }
            // Back to the connection's executor before anything touches the stream. No socket
            // operation is pending while the handler runs, so the stream's deadline does not bound
            // the handler.
            asio::post(self->lowest().get_executor(),
                       [self, answer = std::move(answer)]() mutable { self->write(std::move(answer)); });
        });
    }

    std::string clientAddress(const http::request<http::string_body>& message) const
    {
        const TrustedProxies* trusted = state_->options.trustedProxies;
        // Without trusted proxies the forwarding headers are not looked at, and the peer stands
        // for the client.
        if (!trusted || trusted->empty()) return peer_;
        return forwardedClient(peer_, valuesOf(message, "X-Forwarded-For"), valuesOf(message, "Forwarded"), *trusted);
    }

    // Answers a request that could not be read, and closes: what is left of it is not read.
    void refuse(int status, const char* reason)
    {
        // The request may be half parsed, so fixed values replace its method, path and version.
        // Clearing keepAlive_ makes write end in closeGracefully.
        state_->count("norrik_http_refused_total", "HTTP requests refused before a handler saw them.",
                      {{"reason", reason}});
        keepAlive_ = false;
        version_ = 11;
        method_ = "-";
        loggedPath_ = "<unread>";
        write(HttpAnswer::text(status, std::string("error=") + reason));
    }

    void write(HttpAnswer answer)
    {
        // The handler's verdict replaces the shape dispatch chose, which could still show parts of
        // the path.
        if (answer.unknownPath) loggedPath_ = unknownPathShape(path_);
        auto response =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(answer.status), version_);
        // insert keeps repeated names as separate fields, which several Set-Cookie headers need;
        // set, used for the content type, replaces one already there.
        for (const auto& [name, value] : answer.headers) response->insert(name, value);
        if (!answer.contentType.empty()) response->set(http::field::content_type, answer.contentType);
        // Taken before the body is moved away; for HEAD too, this is the size logged.
        const std::size_t size = answer.body.size();
        response->body() = std::move(answer.body);
        // Once stop has begun, a running exchange ends by closing instead of waiting for another
        // request.
        response->keep_alive(keepAlive_ && !state_->stopped);
        // Sets Content-Length from the body, so it must come after the body is in place and before
        // HEAD clears it.
        response->prepare_payload();
        // A HEAD answer tells the length of the body it does not carry.
        if (head_) response->body().clear();
        const int status = answer.status;
        lowest().expires_after(limits_.writeTimeout);
        http::async_write(stream_, *response,
                          [self = this->shared_from_this(), response, status, size,
                           outcome = std::move(answer.outcome)](const boost::system::error_code& failure, std::size_t) {
                              // Comes before the failure check, so an answer the client did not
                              // take in full is logged and counted too.
                              self->finish(status, size, outcome);
                              if (failure) return self->closeNow();
                              if (!response->keep_alive()) return self->closeGracefully();
                              self->awaitNextRequest();
                          });
    }

    void finish(int status, std::size_t size, const std::string& outcome = {})
    {
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        logLine("%s %s %s %d %zu %.1fms%s%s", state_->options.service.c_str(), method_.c_str(), loggedPath_.c_str(),
                status, size, seconds * 1000, outcome.empty() ? "" : " ", outcome.c_str());
        if (state_->durations) state_->durations->observe(seconds);
        state_->count("norrik_http_requests_total", "HTTP requests answered, by status.",
                      {{"status", std::to_string(status)}});
    }

    void enterDoor(WebSocketDoor& door)
    {
        if constexpr (!kTls) {
            // The header deadline must not follow the stream to its new owner.
            lowest().expires_never();
            // stream_ is moved from here on, so the session starts nothing more on it and ends
            // after the current callback. The door gets the direct peer's address, not a forwarded
            // one.
            beast::tcp_stream stream = std::move(stream_);
            // Bytes that came behind the upgrade request belong to the WebSocket: a client
            // may not send any before the handshake answer, so there are none to carry.
            door.enter(std::move(stream), parser_->release(), peer_);
        }
    }

    void closeGracefully()
    {
        if constexpr (!kTls) {
            // Tells the client that no more will come, while its own bytes can still be read.
            boost::system::error_code ignored;
            lowest().socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
        // Closing with unread bytes waiting would reset the connection and could destroy the
        // answer before the client reads it: what the client still sends is read and dropped
        // for a moment first.
        lowest().expires_after(kDrainTime);
        // Allocated only now, so connections in normal use do not carry it.
        scratch_.resize(kDrainChunk);
        drain();
    }

    // The deadline is not renewed between reads, so all of them share the one second.
    void drain()
    {
        if (drained_ >= kMostDrained) return closeNow();
        stream_.async_read_some(
            asio::buffer(scratch_),
            [self = this->shared_from_this()](const boost::system::error_code& failure, std::size_t n) {
                self->drained_ += n;
                if (failure) return self->closeNow();
                self->drain();
            });
    }

    void closeNow()
    {
        boost::system::error_code ignored;
        // The error is ignored, since the socket may already be closed, say by a deadline.
        lowest().socket().close(ignored);
    }

    std::shared_ptr<HttpServer::State> state_;
    // Refers into state_, which must stay declared before it so that it is set first.
    const HttpLimits& limits_;
    Stream stream_;
    std::string peer_;
    beast::flat_buffer buffer_;
    std::optional<Parser> parser_;
    Clock::time_point started_;
    Clock::time_point bodyStarted_;
    std::size_t bodyBytes_ = 0;
    std::vector<char> scratch_;
    std::size_t drained_ = 0;
    bool keepAlive_ = false;
    bool head_ = false;
    unsigned version_ = 11;
    std::string method_ = "-";
    std::string loggedPath_;
    std::string path_;
};

} // namespace

// One accept is pending at a time, and each way through the callback starts the next unless the
// listener has stopped. The new socket belongs to the context io.next() picks, and its session
// runs there.
void HttpServer::State::accept()
{
    acceptor.async_accept(
        io.next(), [self = shared_from_this()](const boost::system::error_code& failure, tcp::socket socket) {
            if (!self->acceptor.is_open() || self->stopped) return;
            if (failure) {
                // Out of descriptors: wait a moment instead of spinning on the same error.
                if (failure == asio::error::no_descriptors || failure.value() == ENFILE) {
                    auto pause = std::make_shared<asio::steady_timer>(self->acceptor.get_executor(),
                                                                      std::chrono::milliseconds(100));
                    return pause->async_wait([self, pause](const boost::system::error_code&) { self->accept(); });
                }
                return self->accept();
            }
            // fetch_add returns the count before this connection: with a cap of 10000, a return of
            // 9999 is let in, while 10000 is refused and the count put back.
            if (self->openCount.fetch_add(1) >= self->options.limits.maxConnections) {
                self->openCount.fetch_sub(1);
                self->count("norrik_http_closed_total", "HTTP connections closed early.",
                            {{"reason", "connection_cap"}});
                boost::system::error_code ignored;
                socket.close(ignored);
                return self->accept();
            }
            // Must be read before the socket moves into the stream.
            std::string peer = addressOf(socket);
            beast::tcp_stream stream(std::move(socket));
            if (self->options.tls) {
                auto session = std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(
                    self, beast::ssl_stream<beast::tcp_stream>(std::move(stream), *self->options.tls), std::move(peer));
                // Listed before it runs, so that stop can find it. run is posted to start on the
                // connection's own context, not the acceptor's.
                self->opened(session);
                asio::post(session->executor(), [session] { session->run(); });
            } else {
                auto session = std::make_shared<Session<beast::tcp_stream>>(self, std::move(stream), std::move(peer));
                self->opened(session);
                asio::post(session->executor(), [session] { session->run(); });
            }
            self->accept();
        });
}

HttpServer::HttpServer(Options options, IoPool& io, asio::thread_pool& workers)
        : state_(std::make_shared<State>(std::move(options), io, workers))
{}

HttpServer::~HttpServer() { stop(); }

void HttpServer::route(const std::string& path, HttpHandler handler)
{
    state_->routes.push_back(Route{path, std::move(handler)});
}

void HttpServer::upgrade(const std::string& path, std::shared_ptr<WebSocketDoor> door)
{
    state_->doors.emplace_back(path, std::move(door));
}

bool HttpServer::listen(const std::string& host, int port, std::string& error)
{
    boost::system::error_code failure;
    // Takes an address literal only; a host name is an error, not a lookup.
    const auto address = asio::ip::make_address(host, failure);
    if (failure) {
        error = "not an address: " + host;
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
    auto& acceptor = state_->acceptor;
    acceptor.open(endpoint.protocol(), failure);
    // Lets a restarted server take its port back from connections still closing; a port some
    // other process listens on stays refused.
    if (!failure) acceptor.set_option(asio::socket_base::reuse_address(true), failure);
    // Each step runs only if the one before succeeded, so failure keeps the first error.
    if (!failure) acceptor.bind(endpoint, failure);
    if (!failure) acceptor.listen(asio::socket_base::max_listen_connections, failure);
    if (failure) {
        error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + failure.message();
        boost::system::error_code ignored;
        // Closed so that another listen can open it again.
        acceptor.close(ignored);
        return false;
    }
    // Asked of the socket, because with port 0 the system chooses.
    state_->port = acceptor.local_endpoint().port();
    return true;
}

int HttpServer::port() const { return state_->port; }

void HttpServer::start()
{
    // Posted so that the accept loop starts on the acceptor's own executor, where stop also closes
    // it.
    asio::post(state_->acceptor.get_executor(), [state = state_] { state->accept(); });
}

void HttpServer::stop()
{
    // Only the first call does the work, so the destructor may follow an explicit stop.
    if (state_->stopped.exchange(true)) return;
    // Shared, because the posted task may run after the wait below has given up.
    auto closed = std::make_shared<std::promise<void>>();
    asio::post(state_->acceptor.get_executor(), [state = state_, closed] {
        boost::system::error_code ignored;
        state->acceptor.close(ignored);
        closed->set_value();
    });
    // Only while the I/O threads run can the acceptor be closed on its strand.
    if (state_->io.running()) closed->get_future().wait_for(std::chrono::seconds(5));
    // These strong references must outlive the lock: dropping a session's last one runs its
    // destructor, which calls closed and takes the same lock.
    std::vector<std::shared_ptr<SessionBase>> open;
    {
        std::lock_guard lock(state_->sessionsLock);
        for (const auto& [raw, weak] : state_->sessions)
            if (auto session = weak.lock()) open.push_back(session);
    }
    // This only posts the closing, so sockets may still be open when stop returns.
    for (const auto& session : open) session->shutDown();
}

} // namespace server
