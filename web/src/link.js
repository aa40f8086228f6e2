// The source in the address: "#z=" and the UTF-8 text compressed with
// deflate and written in base64url, so a link to a long or repetitive
// source stays short; "#src=" with the plain text (URL-encoded) is read too,
// for links written by hand.

function toBase64Url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000)
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary).replaceAll("+", "-").replaceAll("/", "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replaceAll("-", "+").replaceAll("_", "/"));
  return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function through(stream, bytes) {
  const piped = new Blob([bytes]).stream().pipeThrough(stream);
  return new Uint8Array(await new Response(piped).arrayBuffer());
}

export async function encodeSource(source) {
  const bytes = new TextEncoder().encode(source);
  return `z=${toBase64Url(await through(new CompressionStream("deflate-raw"), bytes))}`;
}

// The source a hash holds, or null when it holds none.
export async function decodeSource(hash) {
  const text = hash.replace(/^#/, "");
  try {
    if (text.startsWith("z="))
      return new TextDecoder().decode(await through(new DecompressionStream("deflate-raw"), fromBase64Url(text.slice(2))));
    if (text.startsWith("src=")) return decodeURIComponent(text.slice(4));
  } catch {
    return null;
  }
  return null;
}

// The example a page opened without a source shows.
export const kOpeningProgram = "gcd";

// What the address opens: the source it holds, or `opening` when it holds
// none, and the form of main. A page opened without a source writes main in
// standard C, as a current C compiler takes it; a link says which form it
// was made with ("&c=standard" or "&c=kr"), and a link that says neither
// comes from before there was a choice, when main was written the
// traditional way.
export async function readAddress(hash, opening) {
  const [sourcePart, ...flags] = hash.split("&");
  const text = await decodeSource(sourcePart);
  const standardC = flags.includes("c=standard") || (text === null && !flags.includes("c=kr"));
  return { source: text ?? opening, standardC };
}

export function addressFlags({ standardC }) {
  return standardC ? "&c=standard" : "&c=kr";
}
