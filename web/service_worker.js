// zorvatto-sw.js -- keeps the page playable offline.
//
// Written into the build by finish_page.py with this build's version and
// files. Installing caches every file of the page under the version's own
// name; the page's requests for them are then answered from that cache, so
// once installed the game starts with no network. A new build is a new
// version: it installs beside the old one and takes over when the page asks
// (its notice) or when no page of the old one is open any more; the old
// cache is then deleted, so one page never mixes files of two builds.
'use strict';
const version = '@VERSION@';
const files = @FILES@;
const cacheName = 'zorvatto-' + version;
const ours = new Set(files);

// A file of the page by its name, wherever the page is served (/, /play/, ...).
function nameOf(url) {
  const path = new URL(url).pathname;
  const name = path.slice(path.lastIndexOf('/') + 1);
  return name === '' ? 'zorvatto.html' : name;
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => Promise.all(files.map((name) =>
    // Revalidated, so a copy the browser holds from this very visit costs little.
    fetch(new Request(name, { cache: 'no-cache' })).then((reply) => {
      if (!reply.ok) throw new Error(name + ': ' + reply.status);
      return cache.put(name, reply);
    })))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith('zorvatto-') && name !== cacheName)
    .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) return;
  const name = nameOf(event.request.url);
  if (!ours.has(name)) return;
  event.respondWith(caches.open(cacheName).then((cache) => cache.match(name).then((kept) =>
    kept || fetch(event.request).then((reply) => {
      if (reply.ok && name !== 'zorvatto.html') cache.put(name, reply.clone());
      return reply;
    }))));
});
