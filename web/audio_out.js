// audio_out.js -- the game's sound out of the page through an AudioWorklet.
//
// The worklet keeps a short queue of the game's mix and asks for more when it
// runs low; the page answers between the game's frames by calling the
// game's mixer (_ZorvattoMixAudio) and sends the samples over. The context
// (Module.audioContext) is made by page.js on the player's click, since
// browsers start sound only after one; it runs at the mixer's 44100 Hz where
// the browser allows, and the worklet resamples otherwise.
(function () {
  var worklet = [
    'class ZorvattoOut extends AudioWorkletProcessor {',
    '  constructor(options) {',
    '    super();',
    '    this.step = options.processorOptions.rate / sampleRate;',
    '    this.queue = []; this.queued = 0; this.asked = 0; this.at = 0;',
    '    this.ask = 3072; this.chunk = 1024; this.open = true;',
    '    this.port.onmessage = (e) => {',
    '      if (e.data === "close") { this.open = false; return; }',
    '      this.asked -= e.data.length / 2; this.queue.push(e.data); this.queued += e.data.length / 2;',
    '    };',
    '  }',
    '  process(inputs, outputs) {',
    '    const left = outputs[0][0], right = outputs[0][1];',
    '    for (let i = 0; i < left.length; ++i) {',
    '      let block = this.queue[0];',
    '      while (block && Math.floor(this.at) * 2 >= block.length) {',
    '        this.at -= block.length / 2; this.queued -= block.length / 2; this.queue.shift(); block = this.queue[0];',
    '      }',
    '      if (!block) { left[i] = right[i] = 0; continue; }',
    '      const n = Math.floor(this.at);',
    '      left[i] = block[2 * n]; right[i] = block[2 * n + 1];',
    '      this.at += this.step;',
    '    }',
    '    while (this.open && this.queued - this.at + this.asked < this.ask) {',
    '      this.asked += this.chunk; this.port.postMessage(this.chunk);',
    '    }',
    '    return this.open;',
    '  }',
    '}',
    'registerProcessor("zorvatto-out", ZorvattoOut);'
  ].join('\n');

  var context = null;
  var node = null;

  // A context that the browser still holds back starts on the next key or click.
  function resumeOnInput() {
    ['keydown', 'mousedown', 'touchend'].forEach(function (name) {
      document.addEventListener(name, function () {
        if (context && context.state === 'suspended') context.resume();
      }, true);
    });
  }

  function answer(frames) {
    if (!node) return;
    var at = Module._ZorvattoMixAudio(frames);
    var out = new Float32Array(frames * 2);
    if (at) {
      var pcm = HEAP16.subarray(at >> 1, (at >> 1) + frames * 2);
      for (var i = 0; i < out.length; ++i) out[i] = pcm[i] / 32768;
    }
    node.port.postMessage(out, [out.buffer]);
  }

  // Called by the game when it opens its sound: 1 when the page can play it.
  Module.openAudioOutput = function (rate, channels) {
    context = Module.audioContext;
    if (!context || !context.audioWorklet || typeof AudioWorkletNode === 'undefined' || channels !== 2) return 0;
    var url = URL.createObjectURL(new Blob([worklet], { type: 'text/javascript' }));
    resumeOnInput();
    context.audioWorklet.addModule(url).then(function () {
      node = new AudioWorkletNode(context, 'zorvatto-out', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { rate: rate }
      });
      node.port.onmessage = function (event) { answer(event.data); };
      node.onprocessorerror = function (event) { console.warn('zorvatto: the sound stopped: ' + event.message); };
      node.connect(context.destination);
      if (context.state === 'suspended') context.resume();
    }).catch(function (error) {
      console.warn('zorvatto: no sound: ' + error);
    });
    return 1;
  };

  Module.closeAudioOutput = function () {
    if (!node) return;
    node.port.postMessage('close');
    node.disconnect();
    node = null;
  };
})();
