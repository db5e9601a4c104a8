/* Preloaded into the processes of a job. Just before one of them connects to process 0, a stranger does,
 * and says at the end of the process what became of its connection. */
#include <apr_network_io.h>
#include <dlfcn.h>
#include <stdio.h>
#include <sys/socket.h>

static int stranger = -1;

__attribute__((visibility("default"))) apr_status_t apr_socket_connect(apr_socket_t* own,
                                                                       apr_sockaddr_t* address) {
    if (stranger < 0) {
        stranger = socket(AF_INET, SOCK_STREAM, 0);
        if (connect(stranger, (struct sockaddr*)&address->sa.sin, address->salen) != 0) perror("stranger");
    }
    apr_status_t (*real)(apr_socket_t*, apr_sockaddr_t*) = dlsym(RTLD_NEXT, "apr_socket_connect");
    return real(own, address);
}

__attribute__((destructor)) static void report(void) {
    char byte;
    if (stranger >= 0)
        fprintf(stderr, "the stranger read %zd bytes\n", recv(stranger, &byte, 1, MSG_DONTWAIT));
}
