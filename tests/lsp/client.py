"""A language client for tests: starts vostrel-lsp and speaks the protocol to it."""
import json
import select
import subprocess
import time


class Client:
    def __init__(self, server):
        # Unbuffered, so that select sees every byte not yet read.
        self.process = subprocess.Popen([server], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        bufsize=0)
        self.next_id = 0
        self.notifications = []

    def write_raw(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    @staticmethod
    def frame(message):
        body = json.dumps(message).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body

    def send(self, message):
        self.write_raw(self.frame(message))

    def read(self, timeout=10):
        ready, _, _ = select.select([self.process.stdout], [], [], timeout)
        if not ready:
            raise TimeoutError("no message from the server")
        header = b""
        while not header.endswith(b"\r\n\r\n"):
            byte = self.process.stdout.read(1)
            if not byte:
                raise EOFError("the server closed its output")
            header += byte
        length = int(header.split(b":")[1].split(b"\r\n")[0])
        body = bytearray()
        while len(body) < length:
            more = self.process.stdout.read(length - len(body))
            if not more:
                raise EOFError("the server closed its output")
            body += more
        # When the last message was read whole: the benchmark's clock stops
        # there, not after the client's own parse of a large answer.
        self.received = time.perf_counter()
        return json.loads(body)

    def request_message(self, method, params=None):
        self.next_id += 1
        message = {"jsonrpc": "2.0", "id": self.next_id, "method": method}
        if params is not None:
            message["params"] = params
        return message

    def response(self, id):
        """The response to request `id`; notifications on the way are kept."""
        while True:
            message = self.read()
            if message.get("id") == id and "method" not in message:
                return message
            self.notifications.append(message)

    def request(self, method, params=None):
        message = self.request_message(method, params)
        self.send(message)
        return self.response(message["id"])

    def notify(self, method, params=None):
        self.send({"jsonrpc": "2.0", "method": method, "params": params or {}})

    def diagnostics(self, uri):
        """The next diagnostics published for `uri`."""
        for k, message in enumerate(self.notifications):
            if message.get("method") == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == uri:
                del self.notifications[k]
                return message["params"]
        while True:
            message = self.read()
            if message.get("method") == "textDocument/publishDiagnostics" and \
                    message["params"]["uri"] == uri:
                return message["params"]
            self.notifications.append(message)

    def initialize(self):
        result = self.request("initialize", {"processId": None, "rootUri": None, "capabilities": {}})
        self.notify("initialized")
        return result

    def open(self, uri, text, version=1):
        self.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "vostrel", "version": version, "text": text}})

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()
