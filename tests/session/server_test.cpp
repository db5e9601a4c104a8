// The TCP server, on the loopback address.
#include <arpa/inet.h>
#include <unistd.h>
#include <zav/config.h>
#include <zav/server.h>
#include <zavkl/log.h>

#include <thread>

#include "tests/support/support.hpp"

namespace zav::test {
namespace {

using testing::HasSubstr;

class Server : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_OK(zavkl_log_create(&ZavMainLog, directory_.path("log").c_str(), pool_.get()));
        ASSERT_OK(zav_server_create(&server_, pool_.get()));
    }

    void TearDown() override {
        // The log was made in pool_, which ends with the fixture, so the global must not keep
        // pointing to it.
        ZavMainLog = nullptr;
        EXPECT_OK(zav_server_destroy(&server_));
        EXPECT_EQ(server_, nullptr);
    }

    // The tests bind to port 0, which lets the system pick a free port; the real one has to be
    // read from the socket.
    sockaddr_in address() const {
        apr_sockaddr_t* bound = nullptr;
        apr_socket_addr_get(&bound, APR_LOCAL, server_->socket);
        return bound->sa.sin;
    }

    // Declared before pool_ and thus destroyed after it, so the log's pool is gone before its
    // directory is removed.
    ScratchDirectory directory_;
    Pool pool_ = new_pool();
    zav_server_t* server_ = nullptr;
};

// Keeps trying for a while, since the server may not listen yet.
void send_to(sockaddr_in address, char letter) {
    // At most 1000 attempts with pauses of 5 ms, about five seconds in all.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        const bool sent = connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                          write(client, &letter, 1) == 1;
        close(client);
        if (sent) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::abort();  // the server would wait for ever
}

// Handles one connection: takes over its pool, reads one letter and appends it to the string
// behind `letters`. An error returned from here ends zav_server_listen(), which is how the full
// stop finishes the test.
zavkl_error_t* collect_until_full_stop(apr_socket_t* client, apr_pool_t* pool, void* letters) {
    const Pool owner(pool);
    char letter = 0;
    // Holds the room in the buffer before the call and the number of bytes received after it.
    apr_size_t count = 1;
    ZAV_TRY(check_apr(apr_socket_recv(client, &letter, &count)));
    static_cast<std::string*>(letters)->push_back(letter);
    return letter == '.' ? fail(0, "Enough.") : Error();
}

TEST_F(Server, ServesUntilTheCallbackFails) {
    ASSERT_OK(zav_server_ipv4_start(server_, "127.0.0.1:0", 0));
    const sockaddr_in bound = address();
    // Three connections follow each other, one per letter. The client needs a thread of its own
    // because zav_server_listen() blocks, and the jthread joins when the test ends.
    const std::jthread client([bound] {
        for (const char letter : std::string("ok.")) send_to(bound, letter);
    });
    std::string letters;
    EXPECT_EQ(printed(zav_server_listen(server_, 4, collect_until_full_stop, &letters)),
              "Error: Error in server main cycle. \nError: Enough. \n");
    EXPECT_EQ(letters, "ok.");

    const std::string port = std::to_string(ntohs(bound.sin_port));
    EXPECT_THAT(directory_.read("log"),
                HasSubstr("Server starting...\n Host: [127.0.0.1] Port: 0\n IP: 127.0.0.1:" + port +
                          " (100007f:" + port + ")\n Listenning...\nAccepted connection from 127.0.0.1:"));
}

TEST_F(Server, ASecondDestroyIsHarmless) {
    ASSERT_OK(zav_server_ipv4_start(server_, "127.0.0.1:0", 0));
    // The second pass hands over a pointer that is already null, and TearDown does so once more.
    for (int time = 0; time < 2; ++time) {
        EXPECT_OK(zav_server_destroy(&server_));
        EXPECT_EQ(server_, nullptr);
    }
}

TEST_F(Server, FailuresCarryTheSystemsStatus) {
    ASSERT_OK(zav_server_ipv4_start(server_, "127.0.0.1", 0));
    // On Linux, sockets that set SO_REUSEADDR may share a port while none of them listens.
    // Listening makes the clash certain.
    ASSERT_EQ(apr_socket_listen(server_->socket, 1), APR_SUCCESS);
    const int port = ntohs(address().sin_port);

    zav_server_t* rival = nullptr;
    ASSERT_OK(zav_server_create(&rival, pool_.get()));
    EXPECT_EQ(code_of(zav_server_ipv4_start(rival, "127.0.0.1", port)), EADDRINUSE);
    // The port may stand in the address or in the last argument; both ways must meet the same
    // clash.
    EXPECT_EQ(code_of(zav_server_ipv4_start(rival, ("127.0.0.1:" + std::to_string(port)).c_str(), 0)),
              EADDRINUSE);
    // Ports end at 65535.
    EXPECT_THAT(printed(zav_server_ipv4_start(rival, "127.0.0.1:99999", 0)),
                HasSubstr("Cannot start IPv4 server."));
}

}  // namespace
}  // namespace zav::test
