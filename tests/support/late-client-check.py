#!/usr/bin/env python3
"""The X server a test runner starts keeps a client that connected while its last other client left.

An X server resets when its last client leaves unless told not to (-noreset), and the reset cuts
off every client it had accepted but not yet set up: a test starting just then dies of SIGPIPE or
finds no display. Run this as the server's only client: own-display python3 late-client-check.py
"""
import ctypes
import ctypes.util
import os
import socket
import struct
import sys
import time

display = os.environ.get("DISPLAY", "")
if not display.startswith(":"):
    print(f"not a local display: '{display}'")
    sys.exit(2)
path = "/tmp/.X11-unix/X" + display[1:].split(".")[0]

xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
xlib.XOpenDisplay.restype = ctypes.c_void_p
xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]

last = xlib.XOpenDisplay(None)
if not last:
    print(f"cannot open {display}")
    sys.exit(1)

# Connected, and given time to be accepted, but its setup not yet sent.
late = socket.socket(socket.AF_UNIX)
late.connect(path)
time.sleep(0.2)

xlib.XCloseDisplay(last)
time.sleep(0.5)

# A setup request without authorisation: any answer will do, refusal included.
reply = b""
try:
    late.sendall(struct.pack("<cxHHHHxx", b"l", 11, 0, 0, 0))
    late.settimeout(10)
    reply = late.recv(8)
except OSError as error:
    print(f"sending the setup: {error}")

if len(reply) < 8:
    print("the server cut off a client that connected while its last other client left: it resets")
    sys.exit(1)
print(f"the late client was answered (status {reply[0]})")
