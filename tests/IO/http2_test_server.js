// An https server that speaks both HTTP/2 and HTTP/1.1, for the test that a transfer speaks HTTP/1.1: prints its
// port, then answers every request with the version it was spoken in, as its body and in a header.
const http2 = require("http2");
const fs = require("fs");

const options = {cert: fs.readFileSync(process.argv[2]), key: fs.readFileSync(process.argv[3]), allowHTTP1: true};
const server = http2.createSecureServer(options, (request, response) => {
    response.setHeader("X-Spoken-As", "HTTP/" + request.httpVersion);
    response.end("HTTP/" + request.httpVersion);
});
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
