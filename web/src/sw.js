// The service worker that makes the page work offline once it has loaded:
// it keeps every file of the built folder (the build writes their list and
// a version into this script, so a new build is a new worker with a new
// cache) and answers from that cache first.
/* global kVostrelFiles, kVostrelVersion */
const kCache = `vostrel-${kVostrelVersion}`;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(kCache)
      .then((cache) => cache.addAll(kVostrelFiles))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("vostrel-") && n !== kCache).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    (async () => {
      const cache = await caches.open(kCache);
      // The page itself under any address of the folder: "/", "index.html".
      const page = request.mode === "navigate" ? await cache.match("index.html") : undefined;
      const kept = page ?? (await cache.match(request, { ignoreSearch: true }));
      return kept ?? fetch(request);
    })(),
  );
});
