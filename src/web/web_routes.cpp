// HTTP routes of the web server module: index and login pages, test and validate, upload,
// download and the static files of the installation.
#include <fmt/format.h>
#include <utility>  // must precede Asio

#include <algorithm>
#include <filesystem>

#include "core/clock.hpp"
#include "core/file_io.hpp"
#include "core/json.hpp"
#include "core/paths.hpp"
#include "core/topic_vocabulary.hpp"
#include "core/unique_fd.hpp"
#include "web/flash_messages.hpp"
#include "web/multipart.hpp"
#include "web/web_files.hpp"
#include "web/web_server_module.hpp"
#include "web/web_views.hpp"

namespace mv {

namespace fs = std::filesystem;
using namespace mv::web;

namespace {

// Both paths are resolved against the current working directory.
const char* kStaticDir = "./ThreadModules/static";
const char* kTemplateDir = "./ThreadModules/templates";

// The extension must match exactly, case included, so "logo.PNG" gets application/octet-stream.
std::string content_type_for(const fs::path& p) {
  static const std::pair<const char*, const char*> types[] = {{".html", "text/html; charset=utf-8"},
                                                              {".js", "text/javascript; charset=utf-8"},
                                                              {".mjs", "text/javascript; charset=utf-8"},
                                                              {".css", "text/css; charset=utf-8"},
                                                              {".json", "application/json"},
                                                              {".svg", "image/svg+xml"},
                                                              {".png", "image/png"},
                                                              {".ico", "image/x-icon"},
                                                              {".map", "application/json"},
                                                              {".woff2", "font/woff2"}};
  const std::string ext = p.extension().string();
  for (const auto& [e, t] : types)
    if (ext == e) return t;
  return "application/octet-stream";
}

// A 302 with an empty body; the browser goes to the Location header.
HttpResponse redirect(const std::string& to) {
  HttpResponse r = HttpResponse::text(302, "");
  r.headers.emplace_back("Location", to);
  return r;
}

HttpResponse not_found() { return HttpResponse::text(404, "Not Found"); }

}  // namespace

// Paths are matched exactly. The prefix routes pass on the text after the prefix: "/download/" is
// 10 characters, so "/download/d0042/a.zip" gives "d0042/a.zip". "/static/" is 8 characters.
Task<HttpResponse> ThreadModule_WebServer::route(const HttpRequest& req) {
  if (req.method != "GET" && req.method != "POST" && req.method != "HEAD")
    co_return HttpResponse::text(405, "Method Not Allowed");
  const std::string& p = req.path;
  if (p == "/") co_return co_await page_index(req);
  if (p == "/test")
    co_return HttpResponse::text(
        200, "<!doctype html><html><head><title>Test</title></head><body><h1>Test</h1></body></html>",
        "text/html; charset=utf-8");
  if (p == "/validate")
    co_return HttpResponse::text(200, json_dump(Value(Dict{{"timestamp", wall_ms()}})), "application/json");
  if (p == "/upload") co_return page_upload(req);
  if (p.rfind("/download/", 0) == 0) co_return page_download(p.substr(10));
  if (p.rfind("/static/", 0) == 0) co_return page_static(p.substr(8));
  // The icon goes through the same containment checks as any other static file.
  if (p == "/favicon.ico") co_return page_static("icons/favicon.svg");
  co_return not_found();
}

HttpResponse ThreadModule_WebServer::render(const std::string& template_name, const Value& data) {
  std::string page;
  if (!read_text_file(fs::path(kTemplateDir) / template_name, page)) {
    log(fmt::format("template missing: {}", template_name));
    return HttpResponse::text(500, "page template missing");
  }
  // The values go to the page as a JSON block; "<" is escaped so no text can end the block.
  std::string json = json_dump(data);
  std::string safe;
  safe.reserve(json.size());
  for (char c : json) {
    if (c == '<') safe += "\\u003c";
    else safe.push_back(c);
  }
  const std::string marker = "<!--PAGE_DATA-->";
  const std::string block = "<script type=\"application/json\" id=\"page-data\">" + safe + "</script>";
  // Only the first marker is replaced. A template without a marker gets the block at its very
  // start.
  std::size_t at = page.find(marker);
  if (at == std::string::npos) page.insert(0, block);
  else page.replace(at, marker.size(), block);
  HttpResponse r = HttpResponse::text(200, std::move(page), "text/html; charset=utf-8");
  // no-store keeps the nonce and session token in the page out of caches.
  r.headers.emplace_back("Cache-Control", "no-store");
  return r;
}

HttpResponse ThreadModule_WebServer::page_login() {
  // Each login page that is shown records a new nonce in login_, and the form posts that nonce
  // back with its answer.
  Value data(Dict{{"nonce", login_.new_nonce()},
                  {"opt", Dict{{"debug", opts_.get_bool("debug")}, {"desktop", opts_.get_bool("desktop")}}}});
  return render("login.html", data);
}

Task<std::optional<std::string>> ThreadModule_WebServer::check_login_form(const HttpRequest& req) {
  auto form = parse_query(req.body);
  const std::string &user = form["user"], &pass = form["pass"], &nonce = form["nonce"];
  // Without the "security" option, the local user list decides, and the reason line goes to the
  // debug log.
  if (!opts_.get_bool("security")) {
    std::string why;
    auto passed = login_.check_login(user, pass, nonce, &why);
    logd(why);
    co_return passed;
  }
  // Delegated check: the nonce is still ours to use up, the answer is the security service's.
  if (!login_.consume_nonce(nonce)) {
    logd("Login: Fail - nonce to old or unknown");
    co_return std::nullopt;
  }
  // stoll cannot throw here, because consume_nonce only succeeds for 1 to 18 digits.
  Value params(Dict{{KEY_USER_NAME, user}, {KEY_PASSWORD, pass}, {KEY_NONCE, std::stoll(nonce)}});
  // No answer within the limit of 1000, or any result other than RESULT_OK, counts as a failed
  // login.
  auto result = co_await send_cmd_await_result(TOPIC_SECURITY, CMD_CHECK_LOGIN, params, 1000);
  if (result && result->get_string(KEY_RESULT) == RESULT_OK) {
    logd("Login: passed");
    co_return user;
  }
  logd("Login: Fail - Incorrect Password");
  co_return std::nullopt;
}

Task<HttpResponse> ThreadModule_WebServer::page_index(const HttpRequest& req) {
  std::optional<std::string> user;
  // With the login off, every request is let in: as "admin" when the admin option is set, else as
  // "default". In that case begin binds the server to 127.0.0.1.
  if (!opts_.get_bool("web_login")) {
    user = opts_.get_bool("admin") ? "admin" : "default";
  } else if (req.method == "POST") {
    user = co_await check_login_form(req);
  } else if (!req.param("token").empty()) {
    user = login_.token_user(req.param("token"));
  }
  if (!user) co_return page_login();

  // Every page load issues a fresh token, which is valid for kExpiryMs.
  const std::string token = login_.new_token(*user);
  std::vector<std::string> views = getUserViews(*user, login_.user_views(*user), opts_);
  List view_list, sidebar, cfgs;
  for (const auto& v : views) {
    view_list.emplace_back(v);
    sidebar.emplace_back(List{Value(v), Value(getViewIcon(v))});
  }
  // The error code turns a missing data folder into an empty list instead of an exception.
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(fs::path(kStaticDir) / "data", ec))
    if (e.path().extension() == ".json") names.push_back(e.path().filename().string());
  // Sorting makes the list order independent of the directory order on disk.
  std::sort(names.begin(), names.end());
  for (auto& n : names) cfgs.emplace_back(n);
  Value data(Dict{{"views", view_list},
                  {"sidebar_views", sidebar},
                  {"sibebar_views_not_clickable", List{}},
                  {"opt", getOptionsPassed(opts_)},
                  {"is_admin", *user == "admin"},
                  {"session_token", token},
                  {"list_cfg", cfgs},
                  {"param", Dict{{"list_cfg", cfgs}}},
                  {"app_name", PATH().APP_NAME},
                  {"version", PATH().APP_VERSION}});
  co_return render("index.html", data);
}

HttpResponse ThreadModule_WebServer::page_upload(const HttpRequest& req) {
  // A refused form goes back to the form with its reason, shown once there.
  auto back_to_form = [&req](const char* why) {
    // Pending messages are kept and the new reason is added. All of them travel with the redirect
    // to the next GET of /upload.
    std::vector<std::string> flashes = flash_pending(req);
    flashes.emplace_back(why);
    HttpResponse r = redirect("/upload");
    flash_store(r, flashes);
    return r;
  };
  if (req.method != "POST") {
    // The test form exists only in debug mode. Otherwise a GET is answered as unknown.
    if (!opts_.get_bool("debug")) return not_found();
    std::vector<std::string> flashes = flash_pending(req);
    flashes.emplace_back("test flash");
    HttpResponse r = HttpResponse::text(200,
                                        "<!doctype html><title>Upload new File</title>" + flash_html(flashes) +
                                            "<h1>Upload new File</h1>"
                                            "<form method=post enctype=multipart/form-data>"
                                            "<input type=file name=file><input type=submit value=Upload></form>",
                                        "text/html; charset=utf-8");
    flash_store(r, {});  // shown now, so cleared
    return r;
  }
  // The body is spooled to a file in the upload folder (spool_dir in begin). Mapping that file
  // avoids reading a large upload into memory.
  const FileMapping body(req.body_file.c_str());  // uploads may be large
  auto parts = multipart_parse(body.view(), multipart_boundary(req.header("content-type")));
  const MultipartPart* file = nullptr;
  std::string join;  // "subfolder": the upload folder of an earlier file of the same drop
  // A malformed body leaves no parts and ends as "No file part". When several parts qualify, the
  // last one wins.
  if (parts)
    for (const auto& part : *parts) {
      if (part.name == "file" && part.filename) file = &part;
      if (part.name == "subfolder" && !part.filename) join = std::string(body.view().substr(part.offset, part.size));
    }
  log(fmt::format("page_upload(): method={}, files={}", req.method, file ? repr(Value(*file->filename)) : "[]"));
  if (!file) return back_to_form("No file part");
  if (file->filename->empty()) return back_to_form("No selected file");

  // Keeps the last path part and drops other characters: "../a b.log" becomes "ab.log".
  const std::string name = secure_filename(*file->filename);
  if (name.empty() || !allowed_file(name)) {
    log(fmt::format("file rejected: {}", *file->filename));
    return HttpResponse::text(400, "file rejected");
  }
  // A raw log and its event log must share a folder to be imported together, so a later file
  // of one drop may join the existing folder of the first; nothing there is ever replaced.
  std::optional<std::string> sub;
  const fs::path upload_dir(PATH().DIR_WEBSERVER_UPLOAD);
  if (!join.empty()) {
    std::error_code ec;
    // Only names that new_numbered_folder can make for "u" with no padding pass: "u" plus 1 to 5
    // digits, from "u0" to "u10000". Such a name cannot hold a separator or "..".
    const bool plain = join.size() >= 2 && join.size() <= 6 && join[0] == 'u' &&
                       std::all_of(join.begin() + 1, join.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!plain || !fs::is_directory(upload_dir / join, ec)) return HttpResponse::text(400, "unknown upload folder");
    // Joining never overwrites: a second file with the same name is refused with 409.
    if (fs::exists(upload_dir / join / name, ec)) return HttpResponse::text(409, "file exists in that upload folder");
    sub = join;
  } else {
    // Each first file gets a fresh folder, so unrelated uploads stay apart.
    sub = new_numbered_folder(upload_dir, "u", 0);
  }
  if (!sub) return HttpResponse::text(500, "no upload folder");
  try {
    write_file_atomic(upload_dir / *sub / name, body.view().substr(file->offset, file->size));
  } catch (const std::exception& ex) {
    log(fmt::format("upload not stored: {}", ex.what()));
    return HttpResponse::text(500, "upload not stored");
  }
  log(fmt::format("file upload received file={}, subfolder={}", name, *sub));
  // The reply, e.g. "u4821/run.log", carries the folder name that the client sends back as
  // "subfolder" with later files.
  return HttpResponse::text(200, *sub + "/" + name);
}

HttpResponse ThreadModule_WebServer::page_download(const std::string& rel) {
  // Anything resolve_download refuses, whether malformed or missing, gets a plain 404.
  auto file = resolve_download(PATH().DIR_WEBSERVER_DOWNLOAD, rel);
  if (!file) return not_found();
  HttpResponse r;
  // The response carries the path, not the content. Content-Disposition makes the browser save the
  // file under its own name.
  r.file_path = file->string();
  r.content_type = "application/octet-stream";
  r.headers.emplace_back("Content-Disposition", fmt::format("attachment; filename=\"{}\"", file->filename().string()));
  return r;
}

HttpResponse ThreadModule_WebServer::page_static(const std::string& rel) {
  std::error_code ec;
  // canonical and weakly_canonical remove ".." and symlinks before the containment test. For
  // example, rel "../templates/index.html" relates to root as "../templates/index.html" and gets a
  // 404.
  fs::path root = fs::canonical(kStaticDir, ec);
  if (ec || rel.empty()) return not_found();
  fs::path file = fs::weakly_canonical(root / rel, ec);
  auto inside = file.lexically_relative(root);
  // An empty relative path means there is no common root. is_regular_file also turns away folders,
  // including the root itself.
  if (ec || inside.empty() || *inside.begin() == ".." || !fs::is_regular_file(file, ec)) return not_found();
  HttpResponse r;
  r.file_path = file.string();
  r.content_type = content_type_for(file);
  // no-cache lets browsers keep the file but makes them check it again before use.
  r.headers.emplace_back("Cache-Control", "no-cache");
  return r;
}

}  // namespace mv
