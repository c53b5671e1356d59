// The counts the Wayland serving loop decides by: descriptors left below the
// limit, and those waiting unread in a socket's queue, on real descriptors.
#include "platform/posix/DescriptorRoom.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

using dulmo::posix::descriptorsLeft;
using dulmo::posix::descriptorsQueued;

// One byte and room for `count` descriptors beside it.
struct Message {
    explicit Message(int count) : control(CMSG_SPACE(sizeof(int) * count)) {
        header.msg_iov = &iov;
        header.msg_iovlen = 1;
        header.msg_control = control.data();
        header.msg_controllen = control.size();
    }
    char byte = 'x';
    iovec iov{&byte, 1};
    std::vector<char> control;
    msghdr header{};
};

// Sends `count` descriptors (copies of standard input) with one byte.
void sendDescriptors(int socket, int count) {
    std::vector<int> fds(count, STDIN_FILENO);
    Message sent(count);
    msghdr& message = sent.header;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * count);
    std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * count);
    ASSERT_EQ(::sendmsg(socket, &message, 0), 1);
}

TEST(DescriptorRoom, QueuedDescriptorsAreCountedUntilRead) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const long queuedAtStart = descriptorsQueued(pair[1]);
    if (queuedAtStart < 0) GTEST_SKIP() << "this kernel does not show scm_fds";
    EXPECT_EQ(queuedAtStart, 0);
    // Two sends, as a compositor's two flushes: both wait, and neither is
    // in our table yet.
    const long leftBefore = descriptorsLeft();
    sendDescriptors(pair[0], 3);
    sendDescriptors(pair[0], 2);
    EXPECT_EQ(descriptorsQueued(pair[1]), 5);
    EXPECT_EQ(descriptorsLeft(), leftBefore);
    // A read takes in one send's descriptors.
    Message received(8);
    msghdr& message = received.header;
    ASSERT_EQ(::recvmsg(pair[1], &message, MSG_CMSG_CLOEXEC), 1);
    EXPECT_EQ(descriptorsQueued(pair[1]), 2);
    EXPECT_EQ(descriptorsLeft(), leftBefore - 3);
    const cmsghdr* header = CMSG_FIRSTHDR(&message);
    ASSERT_NE(header, nullptr);
    for (size_t i = 0; i < (header->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i)
        ::close(reinterpret_cast<const int*>(CMSG_DATA(header))[i]);
    EXPECT_EQ(descriptorsLeft(), leftBefore);
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(DescriptorRoom, NotASocketSaysNothing) {
    EXPECT_EQ(descriptorsQueued(-1), -1);
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    EXPECT_EQ(descriptorsQueued(pipeEnds[0]), -1);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

}  // namespace
