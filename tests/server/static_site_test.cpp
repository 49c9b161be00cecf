// The page's folder over HTTP: each file with its type, the gzipped copy where the client takes
// it, HEAD, validators and lifetimes, and nothing outside the folder however the path is written.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "server_fixture.h"

namespace {

// Fills the served folder after ServerTest::SetUp has started the server, so these tests also need
// files that appear after the start to be found. Bodies are short and distinct, so an answer's
// body tells which file, or which copy of it, was sent.
class StaticSite : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    const std::filesystem::path site = site_ / "site";
    Write(site / "index.html", "<p>page</p>");
    Write(site / "index.html.gz", "packed page");  // not real gzip: the server never opens it
    Write(site / "orvan.js", "var a;");
    Write(site / "orvan.js.gz", "packed js");
    // The length is given because the bytes begin with a NUL, at which a plain C string would end
    // empty.
    Write(site / "orvan.wasm", std::string("\0asm", 4));
    Write(site / "orvan.webmanifest", "{}");
    Write(site / "orvan.3f2a9c1b.wasm", "hashed");
    Write(site / "chunk-0123456789abcdef.js", "hashed");
    Write(site / "data.json", "[]");
    Write(site / "style.css", "p{}");
    Write(site / "notes.txt", "notes");
    Write(site / "icons" / "icon-32.png", "png");
    Write(site / ".hidden", "hidden");
    // One level above the served folder; its content is the word the tests look for in answers
    // that must not have it.
    Write(site_ / "secret.txt", "secret");
    // Three links: a file link that leaves the folder, a directory link to its parent, and a file
    // link that stays inside. Only the last may be followed.
    std::filesystem::create_symlink(site_ / "secret.txt", site / "link-out.txt");
    std::filesystem::create_symlink(site_, site / "up");
    std::filesystem::create_symlink(site / "notes.txt", site / "link-in.txt");
  }

  // Makes missing parents, such as `icons`, and replaces a file that exists. The stream is a
  // temporary, so the file is closed, its bytes written, before the next statement sends a
  // request.
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

  // Each line in `headers` must bring its own \r\n, since only the blank line that ends the
  // request is added here. The target goes in unescaped, which lets a test send dots, backslashes
  // or a NUL.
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
  // A query does not take part in finding the file: "/?room=ABCDEF" must give the same page as
  // "/".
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
    // The request names no encoding, so even files with a .gz beside them must come plain.
    EXPECT_EQ(answer.ContentEncoding, "") << each.Target;
    EXPECT_EQ(answer.Body, each.Body) << each.Target;
  }
}

TEST_F(StaticSite, TheGzippedCopyGoesToClientsThatTakeIt) {
  struct Case {
    std::string Target, AcceptEncoding, Encoding, Body;
  };
  // "*" takes in gzip, q=0.5 still accepts it, q=0 refuses it, and the name counts in either case.
  // Where the packed copy may not be sent, the plain file is the answer, not an error.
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
  for (const Case& each : cases) {
    // An empty entry stands for no header at all, not for a header with an empty value.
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
  // The length a GET would announce: "var a;" is 6 bytes.
  EXPECT_EQ(answer.ContentLength, "6");
  EXPECT_EQ(answer.Body, "");
}

TEST_F(StaticSite, NothingOutsideTheFolderNorAnythingHidden) {
  // Ways out of the folder by plain dots, by escaped dots or slash, by backslashes and through
  // links; then hidden names, dot and empty segments, directories, a missing file and a target
  // with no leading slash. "/./notes.txt" and "/icons//icon-32.png" would lead to real files, yet
  // must be refused as written.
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
    // This also fails an error page that repeats the target, as several targets have "secret" in
    // them.
    EXPECT_EQ(answer.Body.find("secret"), std::string::npos) << target;
  }
  // A NUL in the path ends no name early.
  HttpAnswer nul = Get(std::string("/notes.txt\0.png", 15));
  // The count of 15 is 10 for "/notes.txt", 1 for the NUL and 4 for ".png". A server that cut the
  // name at the NUL would find notes.txt and answer 200.
  EXPECT_NE(nul.Status, 200);
}

TEST_F(StaticSite, OtherMethodsAndOversizeRequestsAreRefused) {
  for (std::string method : {"POST", "PUT", "DELETE"}) {
    EXPECT_EQ(Get("/", "Content-Length: 0\r\n", method).Status, 405) << method;
  }
  // The value alone is 16 KiB, so the header with its name is already longer than that.
  EXPECT_EQ(Get("/", "X-Big: " + std::string(16 * 1024, 'x') + "\r\n").Status, 400);
  // The rooms' address speaks WebSocket, so a plain GET there is told to upgrade.
  EXPECT_EQ(Get("/rooms").Status, 426);
  // The server still serves after all of it.
  EXPECT_EQ(Get("/notes.txt").Body, "notes");
}

TEST_F(StaticSite, LifetimesFollowTheKindOfName) {
  // A name with a content hash in it never changes content; any other may at the next build.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/", "no-cache"},
      {"/index.html", "no-cache"},
      {"/orvan.js", "no-cache"},
      {"/orvan.wasm", "no-cache"},
      {"/orvan.webmanifest", "no-cache"},
      {"/icons/icon-32.png", "no-cache"},
      {"/orvan.3f2a9c1b.wasm", "public, max-age=31536000, immutable"},
      {"/chunk-0123456789abcdef.js", "public, max-age=31536000, immutable"},
  };
  for (const auto& [target, lifetime] : cases) {
    EXPECT_EQ(Get(target).CacheControl, lifetime) << target;
    // Asked again with gzip, so that "/" and "/orvan.js" are also checked on their packed copies;
    // the packed copy must have the lifetime of the name asked for, not of its .gz file.
    EXPECT_EQ(Get(target, "Accept-Encoding: gzip\r\n").CacheControl, lifetime) << target;
  }
}

TEST_F(StaticSite, AKnownTagIsAnsweredNotModifiedUntilTheFileChanges) {
  const HttpAnswer plain = Get("/orvan.js");
  const HttpAnswer packed = Get("/orvan.js", "Accept-Encoding: gzip\r\n");
  ASSERT_EQ(plain.Body, "var a;");
  ASSERT_FALSE(plain.ETag.empty());
  EXPECT_EQ(plain.ETag.front(), '"');
  EXPECT_EQ(plain.ETag.back(), '"');
  EXPECT_NE(packed.ETag, plain.ETag);  // another body, another tag
  EXPECT_EQ(Get("/orvan.js", "", "HEAD").ETag, plain.ETag);
  // The tag must hold still between requests while the file does, or no client could ever use it.
  EXPECT_EQ(Get("/orvan.js").ETag, plain.ETag);

  struct Case {
    std::string Known, Encoding;
    int Status;
  };
  // The known tag is compared with that of the copy this request would get: the plain tag matches
  // without gzip and fails with it, the packed one the other way round. A W/ prefix does not spoil
  // a match, one match in a list is enough, and "*" matches whatever is there.
  const std::vector<Case> cases{
      {plain.ETag, "", 304},
      {"W/" + plain.ETag, "", 304},
      {"\"other\", " + plain.ETag, "", 304},
      {"*", "", 304},
      {packed.ETag, "gzip", 304},
      {"\"other\"", "", 200},
      {plain.ETag, "gzip", 200},  // the client's copy is the plain one
      {packed.ETag, "", 200},
  };
  for (const auto& each : cases) {
    std::string headers = "If-None-Match: " + each.Known + "\r\n";
    if (!each.Encoding.empty()) headers += "Accept-Encoding: " + each.Encoding + "\r\n";
    const HttpAnswer answer = Get("/orvan.js", headers);
    EXPECT_EQ(answer.Status, each.Status) << each.Known << " " << each.Encoding;
    EXPECT_EQ(answer.CacheControl, "no-cache") << each.Known;
    if (each.Status == 304) {
      EXPECT_EQ(answer.Body, "") << each.Known;
      // A 304 still names the tag of the copy it speaks for, so the two encodings must not be
      // mixed up here.
      EXPECT_EQ(answer.ETag, each.Encoding.empty() ? plain.ETag : packed.ETag);
    }
  }

  // A new build's file, even of the same size, is sent again in full. (Its time is set: two
  // writes within one tick of the kernel's clock may share one.)
  const std::filesystem::path js = site_ / "site" / "orvan.js";
  // Read before Write, which sets a new time; one second past the old time is then certain to
  // differ from it.
  const auto before = std::filesystem::last_write_time(js);
  Write(js, "var b;");
  std::filesystem::last_write_time(js, before + std::chrono::seconds(1));
  const HttpAnswer changed = Get("/orvan.js", "If-None-Match: " + plain.ETag + "\r\n");
  EXPECT_EQ(changed.Status, 200);
  EXPECT_EQ(changed.Body, "var b;");
  EXPECT_NE(changed.ETag, plain.ETag);
}
