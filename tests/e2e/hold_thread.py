# Holds one thread of a running program for the end-to-end scripts: hold_thread.py TID SOCKET
# SECONDS stops the thread TID (a process's id names its main thread) through ptrace while the
# process's other threads run on, sends "mark:held" to the datagram socket SOCKET once the thread
# has stopped, keeps it stopped for SECONDS, sends "mark:released" and lets it go on. Both marks
# are sent while the thread stands still, so on that socket nothing the thread sends can fall
# between them.
import ctypes
import os
import socket
import sys
import time

PTRACE_DETACH, PTRACE_SEIZE, PTRACE_INTERRUPT = 17, 0x4206, 0x4207
PTRACE_EVENT_STOP = 128
WALL = 0x40000000  # __WALL: wait for a thread of another process

libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]


def ptrace(request, tid, data=0):
    if libc.ptrace(request, tid, None, ctypes.c_void_p(data)) != 0:
        error = ctypes.get_errno()
        raise OSError(error, "ptrace %d: %s" % (request, os.strerror(error)))


def mark(path, text):
    with socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM) as s:
        s.sendto(text.encode(), path)


tid, path, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
ptrace(PTRACE_SEIZE, tid)
ptrace(PTRACE_INTERRUPT, tid)
_, status = os.waitpid(tid, WALL)
if not os.WIFSTOPPED(status):
    sys.exit("thread %d did not stop (status 0x%x)" % (tid, status))
# A signal that arrived as the thread stopped is handed back to it when it goes on.
pending = 0 if status >> 16 == PTRACE_EVENT_STOP else os.WSTOPSIG(status)
mark(path, "mark:held")
time.sleep(seconds)
mark(path, "mark:released")
ptrace(PTRACE_DETACH, tid, pending)
