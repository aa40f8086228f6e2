// The page's script comes in two parts. This one only waits: until the
// worker's opening translation is on the screen (index.html shows it as
// plain text), or the worker has said that there is none, or a moment has
// passed. Then page.js, fetched meanwhile (a modulepreload), runs: the
// editors, the views and everything else. Running it at once would hold the
// page's main thread for the few hundred milliseconds its editors take to
// set up, and the opening translation, done by then, would wait for them.

// However the worker fares, the page does not wait longer than this.
const kMostWaitMs = 3000;

await Promise.race([window.vostrelOpened, new Promise((resolve) => setTimeout(resolve, kMostWaitMs))]);
// The frame that shows the opening translation, then the rest.
await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
await import("./page.js");
