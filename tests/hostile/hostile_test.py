"""idehost --serve against hostile local clients, each attack bounded in count and time and
only on 127.0.0.1: requests refused from their head before a body byte is read, clients that
send slowly or hold connections, pipelining, the headers every answer carries, and SIGTERM
while slow clients go on."""
import argparse
import json
import ctypes
import ctypes.util
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib

ARGS = None
TIMEOUT = 20
MIB = 1024 * 1024


class Served:
    """idehost --serve with the plug-in loaded; the peak of its resident memory in bytes."""

    def __init__(self, work, folder=None):
        self.registry = os.path.join(work, 'registry.reg')
        self.process = subprocess.Popen(
            [ARGS.idehost, '--expert', ARGS.plugin, '--registry', self.registry, '--serve', '0'],
            cwd=folder or ARGS.source, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        url = self.process.stderr.readline().split(' at ', 1)[1].strip()
        self.token = url.split('token=')[1]
        self.port = int(url.split('//')[1].split('/')[0].split(':')[1])
        self.host = f'127.0.0.1:{self.port}'

    def peak_memory(self):
        with open(f'/proc/{self.process.pid}/status') as status:
            for line in status:
                if line.startswith('VmHWM:'):
                    return int(line.split()[1]) * 1024
        raise AssertionError('no VmHWM')

    def head(self, method, path, *headers, token=True, host=True):
        lines = [f'{method} {path} HTTP/1.1']
        if host:
            lines.append(f'Host: {self.host}')
        if token:
            lines.append(f'X-Idehost-Token: {self.token}')
        return ('\r\n'.join(lines + list(headers)) + '\r\n\r\n').encode()

    def connect(self, source='127.0.0.1'):
        client = socket.create_connection(('127.0.0.1', self.port), timeout=TIMEOUT,
                                          source_address=(source, 0))
        return client

    def stop(self):
        self.process.terminate()
        return self.process.communicate(timeout=TIMEOUT)


class Reader:
    """Reads responses off one connection, one after another."""

    def __init__(self, client):
        self.client = client
        self.buffer = b''

    def fill(self):
        more = self.client.recv(65536)
        if not more:
            raise EOFError('the connection closed')
        self.buffer += more

    def response(self):
        while b'\r\n\r\n' not in self.buffer:
            self.fill()
        head, self.buffer = self.buffer.split(b'\r\n\r\n', 1)
        lines = head.decode().split('\r\n')
        headers = {}
        for line in lines[1:]:
            name, value = line.split(':', 1)
            headers[name.strip().lower()] = value.strip()
        length = int(headers.get('content-length', '0'))
        while len(self.buffer) < length:
            self.fill()
        body, self.buffer = self.buffer[:length], self.buffer[length:]
        return int(lines[0].split()[1]), headers, body

    def closed(self):
        """True once the server has closed the connection with nothing more sent."""
        try:
            return self.buffer == b'' and self.client.recv(1) == b''
        except ConnectionResetError:
            return True


def stream(client, chunks):
    """Sends the chunks from a thread until the server stops taking them."""
    def send():
        try:
            for chunk in chunks:
                client.sendall(chunk)
        except OSError:
            pass
    sender = threading.Thread(target=send, daemon=True)
    sender.start()
    return sender


class SlowClients:
    """Connections that each send a request's head a byte at a time, until stopped."""

    def __init__(self, served, count, interval=0.2):
        self.clients = [served.connect() for _ in range(count)]
        self.stopping = threading.Event()
        head = served.head('GET', '/api/state', *[f'X-Slow-{i}: {"x" * 40}' for i in range(40)])
        self.thread = threading.Thread(target=self.drip, args=(head, interval), daemon=True)
        self.thread.start()

    def drip(self, head, interval):
        for at in range(len(head) - 4):
            if self.stopping.wait(interval):
                return
            for client in self.clients:
                try:
                    client.send(head[at:at + 1])
                except OSError:
                    pass

    def stop(self):
        self.stopping.set()
        self.thread.join()
        for client in self.clients:
            client.close()


def gzip_bomb(inflated):
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(MIB)
    return b''.join(packer.compress(zeros) for _ in range(inflated // MIB)) + packer.flush()


def brotli_bomb(inflated):
    library = ctypes.util.find_library('brotlienc')
    if not library:
        return None
    encoder = ctypes.CDLL(library)
    zeros = bytes(inflated)
    size = ctypes.c_size_t(inflated)
    out = ctypes.create_string_buffer(inflated)
    if not encoder.BrotliEncoderCompress(9, 22, 0, ctypes.c_size_t(inflated), zeros, ctypes.byref(size), out):
        return None
    return out.raw[:size.value]


class RefusedFromItsHeadTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='idehost-hostile-')
        self.served = Served(self.work)

    def tearDown(self):
        self.served.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def refused(self, chunks, status):
        """The request is answered STATUS while its sender may still be sending, and closed."""
        client = self.served.connect()
        with client:
            sender = stream(client, chunks)
            reader = Reader(client)
            answered, headers, _ = reader.response()
            self.assertEqual(answered, status)
            self.assertEqual(headers.get('connection'), 'close')
            self.assertTrue(reader.closed())
        sender.join(TIMEOUT)

    def test_a_refused_request_is_answered_before_its_body_is_read(self):
        served = self.served
        before = served.peak_memory()

        def chunked(total):
            yield served.head('POST', '/api/action', 'Transfer-Encoding: chunked', token=False)
            chunk = b'%x\r\n' % MIB + bytes(MIB) + b'\r\n'
            for _ in range(total // MIB):
                yield chunk
            yield b'0\r\n\r\n'

        def headers(count):
            yield served.head('GET', '/api/state')[:-2]
            for i in range(count):
                yield b'X-Header-%d: x\r\n' % i
            yield b'\r\n'

        def long_header(total):
            yield served.head('GET', '/api/state')[:-2] + b'X-Long: '
            for _ in range(total // MIB):
                yield b'x' * MIB
            yield b'\r\n\r\n'

        gzip = gzip_bomb(32 * MIB)
        brotli = brotli_bomb(32 * MIB)
        action = b'{"command":"wait","arguments":[1]}'
        cases = [
            ('a 256 MiB chunked body without a token', chunked(256 * MIB), 411),
            ('a gzip bomb', [served.head('POST', '/api/action', 'Content-Encoding: gzip',
                                        f'Content-Length: {len(gzip)}'), gzip], 415),
            ('10,000 headers', headers(10000), 431),
            ('256 MiB of one header', long_header(256 * MIB), 431),
            ('a body over the limit, not sent', [served.head('POST', '/api/action', 'Content-Length: 65537')], 413),
            ('a body without the token, not sent',
             [served.head('POST', '/api/action', 'Content-Length: 60000', token=False)], 403),
            ('a second Host', [served.head('GET', '/api/state', f'Host: {served.host}')], 400),
            ('a second Content-Length',
             [served.head('POST', '/api/action', f'Content-Length: {len(action)}', f'Content-Length: {len(action)}'),
              action], 400),
            ('a second token', [served.head('GET', '/api/state', f'X-Idehost-Token: {served.token}')], 400),
        ]
        if brotli is not None:
            cases.append(('a brotli bomb', [served.head('POST', '/api/action', 'Content-Encoding: br',
                                                        f'Content-Length: {len(brotli)}'), brotli], 415))
        for name, chunks, status in cases:
            with self.subTest(name):
                self.refused(chunks, status)
        self.assertIsNotNone(brotli, 'no brotli encoder on this machine to make the bomb with')
        self.assertLess(served.peak_memory() - before, 16 * MIB)
        # Nothing refused reached the IDE.
        with served.connect() as client:
            client.sendall(served.head('GET', '/api/script'))
            self.assertNotIn(b'wait 1\n', Reader(client).response()[2])

    def test_a_request_sent_a_byte_at_a_time_is_let_go(self):
        slow = SlowClients(self.served, 1, interval=0.25)
        try:
            status, _, _ = Reader(slow.clients[0]).response()
            self.assertEqual(status, 408)
        finally:
            slow.stop()


class ServedTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix='idehost-hostile-')
        self.served = Served(self.work)

    def tearDown(self):
        if self.served.process.poll() is None:
            self.served.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def read(self, path, client=None):
        if client is None:
            with self.served.connect() as client:
                return self.read(path, client)
        client.sendall(self.served.head('GET', path))
        return Reader(client).response()

    def test_every_answer_carries_the_headers_of_a_local_web_app(self):
        for path in ['/', '/api/state', '/api/missing']:
            with self.subTest(path):
                _, headers, _ = self.read(path)
                self.assertEqual(headers['x-frame-options'], 'DENY')
                self.assertEqual(headers['content-security-policy'], "default-src 'self'; frame-ancestors 'none'")
                self.assertEqual(headers['referrer-policy'], 'no-referrer')
                self.assertEqual(headers['x-content-type-options'], 'nosniff')
                self.assertEqual(headers['cache-control'], 'no-store')

    def test_pipelined_requests_are_each_answered_in_order(self):
        served = self.served
        with served.connect() as client:
            self.pipelined(client)

    def pipelined(self, client):
        served = self.served
        body = b'{"command":"wait","arguments":[7]}'
        client.sendall(served.head('POST', '/api/action', f'Content-Length: {len(body)}') + body +
                       served.head('GET', '/api/script') + served.head('GET', '/api/nothing'))
        reader = Reader(client)
        answers = [reader.response() for _ in range(3)]
        self.assertEqual([status for status, _, _ in answers], [200, 200, 404])
        self.assertIn(b'"line":"wait 7"', answers[0][2])
        self.assertIn(b'wait ', answers[1][2])

    def test_slow_clients_do_not_hold_a_read(self):
        slow = SlowClients(self.served, 50)
        try:
            with self.served.connect() as client:
                client.settimeout(3)
                self.assertEqual(self.read('/api/state', client)[0], 200)
                # Again on the same connection, kept alive.
                self.assertEqual(self.read('/api/state', client)[0], 200)
        finally:
            slow.stop()

    def test_connections_over_the_bounds_are_refused_at_once(self):
        served = self.served
        held = [served.connect() for _ in range(64)]
        try:
            held.append(served.connect())
            self.assertEqual(Reader(held[-1]).response()[0], 503)
            held += [served.connect('127.0.0.2') for _ in range(63)]
            other = served.connect('127.0.0.2')
            held.append(other)
            self.assertEqual(self.read('/api/state', other)[0], 200)
            held.append(served.connect('127.0.0.3'))
            self.assertEqual(Reader(held[-1]).response()[0], 503)
        finally:
            for client in held:
                client.close()
        # Served again once the server has seen them close.
        deadline = time.monotonic() + TIMEOUT
        while self.read('/api/state')[0] != 200:
            self.assertLess(time.monotonic(), deadline, 'the closed connections still count')
            time.sleep(0.1)

    def test_sigterm_ends_the_run_while_slow_clients_go_on(self):
        if ARGS.windows:
            self.skipTest('Windows has no SIGTERM')
        served = self.served
        slow = SlowClients(served, 50)
        try:
            served.process.send_signal(signal.SIGTERM)
            # Bounded well above the second it takes, well below the time the slow clients go on.
            out, _ = served.process.communicate(timeout=5)
        finally:
            slow.stop()
        self.assertEqual(served.process.returncode, 0)
        self.assertIn('splash Tracepin', out)
        with open(served.registry) as hive:
            self.assertIn('Tracepin', hive.read())


class PathsTest(unittest.TestCase):
    """Paths from the page count by where they lead: a working folder with links out of it."""

    def setUp(self):
        if ARGS.windows:
            # Wine shows the Windows build these POSIX links as plain files, which no Windows
            # system would: the Windows path checks are not tried here.
            self.skipTest('the links are POSIX links')
        self.work = tempfile.mkdtemp(prefix='idehost-paths-')
        self.inside = os.path.join(self.work, 'in')
        self.outside = os.path.join(self.work, 'outside', 'Outside.pas')
        os.makedirs(self.inside)
        os.makedirs(os.path.dirname(self.outside))
        for name, text in [(self.outside, 'unit Outside; // OUTSIDE\n'),
                           (os.path.join(self.inside, 'Inside.pas'), 'unit Inside;\n')]:
            with open(name, 'w') as f:
                f.write(text)
        os.symlink(self.outside, os.path.join(self.inside, 'link.pas'))
        os.symlink(os.path.dirname(self.outside), os.path.join(self.inside, 'linked'))
        self.served = Served(self.work, self.inside)

    def tearDown(self):
        if self.served.process.poll() is None:
            self.served.stop()
        shutil.rmtree(self.work, ignore_errors=True)

    def request(self, method, path, body=b''):
        with self.served.connect() as client:
            client.sendall(self.served.head(method, path, f'Content-Length: {len(body)}') + body)
            status, _, answer = Reader(client).response()
            return status, json.loads(answer)

    def open(self, path):
        return self.opened(path)[0]

    def opened(self, path):
        return self.request('POST', '/api/action', json.dumps({'command': 'open', 'arguments': [path]}).encode())

    def text_of(self, name):
        return ''.join(self.request('GET', f'/api/lines?file={name}')[1]['lines'])

    def test_a_path_out_is_refused_and_not_listed(self):
        for path in ['missing/../link.pas', 'link.pas', 'linked/Outside.pas', '../outside/Outside.pas',
                     self.outside]:
            self.assertEqual(self.open(path), 400, path)
        self.assertEqual(self.request('GET', '/api/files')[1], {'files': ['Inside.pas'], 'truncated': False})
        self.assertEqual(self.open('Inside.pas'), 200)

    def test_a_refusal_tells_nothing_of_what_lies_outside(self):
        # A file out, there or not, through a link or not, is refused alike: else the refusal
        # would tell another user whether a file of this one's is there.
        missing = os.path.join(os.path.dirname(self.outside), 'Missing.pas')
        refusals = {path: self.opened(path) for path in
                    [self.outside, missing, '../outside/Outside.pas', '../outside/Missing.pas',
                     'linked/Outside.pas', 'linked/Missing.pas']}
        self.assertEqual(len({json.dumps(refusal) for refusal in refusals.values()}), 1, refusals)
        self.assertEqual(refusals[missing][0], 400)
        # The system would read a name only up to a NUL: none opens.
        self.assertEqual(self.opened('Inside.pas\0/../../outside/Outside.pas')[0], 400)
        self.assertEqual(self.opened('Inside.pas\0')[0], 400)

    def test_a_name_swapped_while_it_opens_never_shows_outside(self):
        opened = 0
        # A few hundred tries at most, and on until some of them opened, so the test is never
        # passed by refusing every open on a slow build.
        for attempt in range(500):
            if attempt >= 100 and opened >= 3:
                break
            name = f'Swapped{attempt}.pas'
            path = os.path.join(self.inside, name)
            with open(path, 'w') as f:
                f.write('unit Swapped;\n')
            stop = threading.Event()

            # Some tries leave the file alone, so some opens must go through however slow the
            # build; the others swap it a few times while the open runs.
            turns = random.randrange(6)

            def swap():
                for turn in range(turns):  # stopped as soon as the open is answered
                    if stop.is_set():
                        break
                    following = os.path.join(self.inside, '.next')
                    if turn % 2 == 0:
                        os.symlink(self.outside, following)
                    else:
                        with open(following, 'w') as f:
                            f.write('unit Swapped;\n')
                    os.replace(following, path)
                    # Each state lasts a while of its own, so opens land on both and on the
                    # changes between, on a slow build too.
                    time.sleep(random.random() * 0.01)
            swapper = threading.Thread(target=swap)
            swapper.start()
            self.open(name)  # refused, answered with the error the IDE reported, or opened
            stop.set()
            swapper.join()
            if name in [file['name'] for file in self.request('GET', '/api/state')[1]['files']]:
                opened += 1
                self.assertNotIn('OUTSIDE', self.text_of(name))
        self.assertGreater(opened, 0)


if __name__ == '__main__':
    parser = argparse.ArgumentParser()
    for name in ['idehost', 'plugin', 'source']:
        parser.add_argument('--' + name, required=True)
    parser.add_argument('--windows', action='store_true', help='idehost is the Windows build, under Wine')
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
