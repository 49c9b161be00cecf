// The page's folder over HTTP: each file with its type, the gzipped copy where the client takes
// it, HEAD, and nothing outside the folder however the path is written.
#include <gtest/gtest.h>

#include <fstream>

#include "server_fixture.h"

namespace {

class StaticSite : public ServerTest {
 protected:
  // The base SetUp has to run first: it sets site_ and empties the folder these files go into. The
  // server is already running by then, so it must find files that appear after its start.
  void SetUp() override {
    ServerTest::SetUp();
    const std::filesystem::path site = site_ / "site";
    Write(site / "index.html", "<p>page</p>");
    Write(site / "index.html.gz", "packed page");  // not real gzip: the server never opens it
    Write(site / "orvan.js", "var a;");
    Write(site / "orvan.js.gz", "packed js");
    // The length is given because the text starts with a NUL; taken as a plain C string it would
    // be empty.
    Write(site / "orvan.wasm", std::string("\0asm", 4));
    Write(site / "orvan.webmanifest", "{}");
    Write(site / "data.json", "[]");
    Write(site / "style.css", "p{}");
    Write(site / "notes.txt", "notes");
    Write(site / "icons" / "icon-32.png", "png");
    Write(site / ".hidden", "hidden");
    Write(site_ / "secret.txt", "secret");
    // Two links lead out of the served folder, one to a file and one to the parent folder, and
    // must not be followed. The third stays inside and is served like the file it names.
    std::filesystem::create_symlink(site_ / "secret.txt", site / "link-out.txt");
    std::filesystem::create_symlink(site_, site / "up");
    std::filesystem::create_symlink(site / "notes.txt", site / "link-in.txt");
  }

  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Puts `target` into the request line unescaped, so odd paths arrive as written. Each line in
  // `headers` must bring its own CRLF, since the last one added here is the blank line that ends
  // the request.
  HttpAnswer Get(const std::string& target, const std::string& headers = "",
                 const std::string& method = "GET") {
    return FetchRaw(Port(),
                    method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n",
                    method == "HEAD");
  }
};

}  // namespace

TEST_F(StaticSite, FilesComeWithTheirTypes) {
  struct Case {
    std::string Target, Type, Body;
  };
  const std::vector<Case> cases{
      {"/", "text/html; charset=utf-8", "<p>page</p>"},
      {"/?room=ABCDEF", "text/html; charset=utf-8", "<p>page</p>"},
      {"/index.html", "text/html; charset=utf-8", "<p>page</p>"},
      {"/orvan.js", "text/javascript; charset=utf-8", "var a;"},
      {"/orvan.wasm", "application/wasm", std::string("\0asm", 4)},
      {"/orvan.webmanifest", "application/manifest+json", "{}"},
      {"/data.json", "application/json", "[]"},
      {"/style.css", "text/css; charset=utf-8", "p{}"},
      {"/notes.txt", "text/plain; charset=utf-8", "notes"},
      {"/icons/icon-32.png", "image/png", "png"},
      {"/link-in.txt", "text/plain; charset=utf-8", "notes"},
  };
  for (const Case& each : cases) {
    HttpAnswer answer = Get(each.Target);
    EXPECT_EQ(answer.Status, 200) << each.Target;
    EXPECT_EQ(answer.ContentType, each.Type) << each.Target;
    // Get sent no Accept-Encoding, so even the page and the script, which have a .gz copy beside
    // them, must come plain.
    EXPECT_EQ(answer.ContentEncoding, "") << each.Target;
    EXPECT_EQ(answer.Body, each.Body) << each.Target;
  }
}

TEST_F(StaticSite, TheGzippedCopyGoesToClientsThatTakeIt) {
  struct Case {
    std::string Target, AcceptEncoding, Encoding, Body;
  };
  // A weight above zero accepts gzip and q=0 refuses it, `*` covers it, and the name is matched
  // without regard to case. An empty Encoding means the plain file is expected.
  const std::vector<Case> cases{
      {"/orvan.js", "gzip", "gzip", "packed js"},
      {"/orvan.js", "deflate, gzip;q=0.5", "gzip", "packed js"},
      {"/orvan.js", "*", "gzip", "packed js"},
      {"/orvan.js", "gzip;q=0", "", "var a;"},
      {"/orvan.js", "br", "", "var a;"},
      {"/orvan.js", "", "", "var a;"},
      {"/", "GZIP", "gzip", "packed page"},
      {"/notes.txt", "gzip", "", "notes"},  // no copy beside it
  };
  // An empty AcceptEncoding sends no header at all, not a header with an empty value.
  for (const Case& each : cases) {
    std::string header =
        each.AcceptEncoding.empty() ? "" : "Accept-Encoding: " + each.AcceptEncoding + "\r\n";
    HttpAnswer answer = Get(each.Target, header);
    SCOPED_TRACE(each.Target + " with " + each.AcceptEncoding);
    EXPECT_EQ(answer.Status, 200);
    EXPECT_EQ(answer.ContentEncoding, each.Encoding);
    EXPECT_EQ(answer.Body, each.Body);
  }
  // The type is the file's own, not gzip's.
  EXPECT_EQ(Get("/orvan.js", "Accept-Encoding: gzip\r\n").ContentType,
            "text/javascript; charset=utf-8");
}

TEST_F(StaticSite, HeadAnswersWithoutABody) {
  HttpAnswer answer = Get("/orvan.js", "", "HEAD");
  EXPECT_EQ(answer.Status, 200);
  EXPECT_EQ(answer.ContentType, "text/javascript; charset=utf-8");
  // The length is that of the body a GET would bring: "var a;" is 6 bytes.
  EXPECT_EQ(answer.ContentLength, "6");
  EXPECT_EQ(answer.Body, "");
}

TEST_F(StaticSite, NothingOutsideTheFolderNorAnythingHidden) {
  // Climbs out by plain, percent-encoded (%2e is a dot, %2f a slash) and backslash paths, and
  // through the links. Some targets, such as /./notes.txt and /icons//icon-32.png, lead to files
  // inside the folder and are still refused for how they are written. The last has no leading
  // slash.
  const std::vector<std::string> targets{
      "/../secret.txt",
      "/icons/../../secret.txt",
      "/%2e%2e/secret.txt",
      "/..%2fsecret.txt",
      "/link-out.txt",
      "/up/secret.txt",
      "/.hidden",
      "/./notes.txt",
      "//etc/passwd",
      "/icons//icon-32.png",
      "/icons\\..\\..\\secret.txt",
      "/missing.html",
      "/icons",
      "/icons/",
      "secret.txt",
  };
  for (const std::string& target : targets) {
    HttpAnswer answer = Get(target);
    EXPECT_TRUE(answer.Status == 404 || answer.Status == 400) << target << ": " << answer.Status;
    // Checked whatever the status, so an error answer may not carry the file's text either.
    // Several targets contain the word themselves, so an error body that repeated the target would
    // fail here too.
    EXPECT_EQ(answer.Body.find("secret"), std::string::npos) << target;
  }
  // A NUL in the path ends no name early.
  HttpAnswer nul = Get(std::string("/notes.txt\0.png", 15));
  // The 15 bytes are ten of /notes.txt, the NUL and four of .png. A server that cut the path at
  // the NUL would find notes.txt and answer 200.
  EXPECT_NE(nul.Status, 200);
}

TEST_F(StaticSite, OtherMethodsAndOversizeRequestsAreRefused) {
  for (std::string method : {"POST", "PUT", "DELETE"}) {
    EXPECT_EQ(Get("/", "Content-Length: 0\r\n", method).Status, 405) << method;
  }
  // The value alone is 16384 bytes, so with its name and the request line the header is over 16
  // KiB.
  EXPECT_EQ(Get("/", "X-Big: " + std::string(16 * 1024, 'x') + "\r\n").Status, 400);
  // /rooms is where TestClient makes its WebSocket handshake; a plain GET there is told that an
  // upgrade is required.
  EXPECT_EQ(Get("/rooms").Status, 426);
  // The server still serves after all of it.
  EXPECT_EQ(Get("/notes.txt").Body, "notes");
}
