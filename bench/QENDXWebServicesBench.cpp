// 10,000 GETs to a local server on the loopback interface through QENDXWebServices, beside the
// same requests made with libcurl directly on one reused handle (both keep the connection alive).
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <cstdio>
#include <string>

#include "KorvaneBenchSupport.h"
#include "QENDXWebServices.h"
#include "QENTestHttpServer.h"

namespace
{
// Size of one timed batch, so a reported time covers 10,000 requests: 250 ms would mean 25
// microseconds each. The ratio line spells the number out in its own text, so the two have to
// change together.
constexpr int kRequests = 10000;

qentest::HttpServer& Server()
{
  // Constructed on the first call and then shared, so both benchmarks talk to the same server and
  // its connection count covers both of them.
  static qentest::HttpServer server([](const qentest::HttpExchange&) {
    return qentest::HttpReply::Make(200, R"({"status":"ok","items":[1,2,3]})",
                                    {"Content-Type: application/json"});
  });
  return server;
}

void BM_Get_Library(benchmark::State& state)
{
  QENDXWebServices::HTTPRequest request;
  request.URL = QENString((Server().Url() + "/resources/v1/items").c_str());
  request.Headers[QENString("Accept")] = QENString("application/json");
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      // A new response for each request puts its construction and destruction inside the timing,
      // as the body and head strings are in the libcurl loop.
      QENDXWebServices::HTTPResponse response;
      if (QENDXWebServices::HTTP_GET(request, response) != S_OK) state.SkipWithError("GET failed");
      benchmark::DoNotOptimize(response.StatusCode);
    }
  }
}
BENCHMARK(BM_Get_Library)->Unit(benchmark::kMillisecond)->UseRealTime();

std::size_t Collect(char* data, std::size_t size, std::size_t n, void* user)
{
  // libcurl may deliver a body in several pieces, so each piece is appended. Returning a count
  // other than size * n would make libcurl abort the transfer.
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

void BM_Get_Curl(benchmark::State& state)
{
  // The handle owns the live connection, so it is made once, outside the loop; a handle per
  // request would time a new connection each time.
  CURL* curl = curl_easy_init();
  const std::string url = Server().Url() + "/resources/v1/items";
  // libcurl keeps only the pointer to this list, so it has to outlive the last transfer and is
  // freed after the loop.
  curl_slist* headers = curl_slist_append(nullptr, "Accept: application/json");
  for (auto _ : state) {
    for (int i = 0; i < kRequests; ++i) {
      std::string body, head;
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
      // Must be set again for each request: the strings are new each time round, and the handle
      // would otherwise keep pointers to destroyed ones.
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
      curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Collect);
      curl_easy_setopt(curl, CURLOPT_HEADERDATA, &head);
      if (curl_easy_perform(curl) != CURLE_OK) state.SkipWithError("curl failed");
      // libcurl writes a long through this pointer, so a narrower type would be overrun.
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      benchmark::DoNotOptimize(status);
    }
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
}
BENCHMARK(BM_Get_Curl)->Unit(benchmark::kMillisecond)->UseRealTime();

void PrintRatios(const korvanebench::RecordingReporter& reporter)
{
  // UseRealTime adds the /real_time suffix to the registered name, so the lookup has to include
  // it.
  const korvanebench::Figure* l = reporter.Find("BM_Get_Library/real_time");
  const korvanebench::Figure* b = reporter.Find("BM_Get_Curl/real_time");
  if (l && b && b->time > 0.0)
    std::printf("10,000 GETs on 127.0.0.1: library %.1f ms  libcurl direct %.1f ms  ratio %.2fx "
                "(connections opened: %d)\n",
                l->time, b->time, l->Nanoseconds() / b->Nanoseconds(), Server().Connections());
}
} // namespace

int main(int argc, char** argv) { return korvanebench::RunBenchmarks(argc, argv, PrintRatios); }
