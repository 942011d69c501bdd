# A loopback HTTP server for the request and download tests: prints its port, then serves a few fixed
# answers. With a certificate and key file as arguments it speaks https.
import http.server
import ssl
import sys
import struct
import threading
import time
import zlib


def strip_png(width, height):
    """An RGBA image whose column x has red x and blue 200."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"".join(bytes((x, 0, 200, 255)) for x in range(width))
    pixels = b"".join(b"\0" + row for _ in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(pixels))
            + chunk(b"IEND", b""))


# Set by a request for the rest of the progress answer.
progress_rest = threading.Event()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/hello":
            self.answer(200, b"hello")
        elif self.path == "/missing":
            self.answer(404, b"not here")
        elif self.path == "/strip.png":
            self.answer(200, strip_png(10, 4), [("Content-Type", "image/png")])
        elif self.path == "/ads.txt":
            # An ad list whose one banner ad and one end-slate ad show this server's strip.
            base = "http://127.0.0.1:%d" % self.server.server_address[1]
            ad = lambda place, text: [place, base + "/page", base + "/strip.png", "1", "0.5", "0", "0", "300", "0",
                                      "-", text]
            lines = ["ads"] + ad("drop", "Banner ad") + ad("end", "Slate ad") + ["END OF FILE"]
            self.answer(200, "\r\n".join(lines).encode())
        elif self.path == "/garbled.png":
            self.answer(200, b"\x89PNG not really")
        elif self.path == "/empty":
            self.answer(200, b"")
        elif self.path == "/dup":
            self.answer(200, b"dup", [("X-Dup", "one"), ("X-Dup", "two")])
        elif self.path.startswith("/slow"):
            time.sleep(0.4)
            self.answer(200, self.path.encode())
        elif self.path == "/big":
            self.answer(200, b"x" * 300000)
        elif self.path == "/progress":
            # The headers and a first part at once, the rest once the client asks for it (or a minute has
            # passed): a body seen while it arrives.
            progress_rest.clear()
            self.send_response(200)
            self.send_header("Content-Length", "200000")
            self.end_headers()
            self.wfile.write(b"p" * 50000)
            self.wfile.flush()
            progress_rest.wait(60)
            self.wfile.write(b"p" * 150000)
        elif self.path.startswith("/path"):
            # The path as it came on the request line.
            self.answer(200, self.path.encode())
        elif self.path == "/headers-only":
            # A status and headers that promise a body, then the connection closes.
            self.send_response(503)
            self.send_header("Content-Length", "10")
            self.send_header("Retry-After", "120")
            self.end_headers()
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/truncated":
            # A body that breaks off before the length its header promised.
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.end_headers()
            self.wfile.write(b"hello")
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/cut.png":
            # An image whose transfer breaks off before its closing chunk: what came still decodes.
            whole = strip_png(10, 4)
            self.send_response(200)
            self.send_header("Content-Length", str(len(whole)))
            self.end_headers()
            self.wfile.write(whole[:-12])
            self.wfile.flush()
            self.close_connection = True
        elif self.path.startswith("/trailers"):
            # A chunked body of two bytes ("/trailers?N") or none ("/trailers-only?N"), then N trailer lines (or
            # as many as the client reads).
            count = int(self.path.split("?")[1])
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            try:
                self.wfile.write((b"" if self.path.startswith("/trailers-only") else b"2\r\nok\r\n") + b"0\r\n")
                line = b"X-Trailer: " + b"t" * 100 + b"\r\n"
                for _ in range(count):
                    self.wfile.write(line)
                self.wfile.write(b"\r\n")
                self.wfile.flush()
            except OSError:
                pass
            self.close_connection = True
        elif self.path.startswith("/redirect?"):
            # A redirect to the address after the question mark.
            self.answer(302, b"", [("Location", self.path[len("/redirect?"):])])
        elif self.path == "/progress-rest":
            progress_rest.set()
            self.answer(200, b"sent")
        else:
            self.do_POST()

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        if self.path.startswith("/has?"):
            # Whether the request carried the header named after the question mark, and its value.
            value = self.headers.get(self.path[len("/has?"):])
            self.answer(200, b"no" if value is None else b"yes:" + value.encode())
            return
        if self.path.startswith("/moved"):
            # "/movedCODE?address": a redirect of that code to the address, for any method.
            code, target = self.path[len("/moved"):].split("?", 1)
            self.answer(int(code), b"", [("Location", target)])
            return
        text = "%s|%s|%s|" % (self.command, self.headers.get("Content-Type", ""), self.headers.get("X-Game", ""))
        self.answer(200, text.encode() + body)

    do_PUT = do_PATCH = do_DELETE = do_POST


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) == 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Timer(120, server.shutdown).start()
server.serve_forever()
