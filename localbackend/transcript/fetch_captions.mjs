// Prints one video's captions as JSON for the local backend's transcript service:
//   node fetch_captions.mjs <video id> <language>[,<language>...]
// stdout: {"video_id","title","author","language","segments":[{"start","duration","text"}]}
// (seconds). A failure prints its reason on stderr and exits with 1; no captions in any of the
// languages asked for, or in any language at all, exits with 2.
// HL_CAPTION_UPSTREAM_URL, when set, receives every request meant for the video site (tests point
// it at a loopback fake).
import { Innertube } from 'youtubei.js';

const [videoId, languageList = 'ko,en'] = process.argv.slice(2);
const languages = languageList.split(',').filter(Boolean);
const upstream = process.env.HL_CAPTION_UPSTREAM_URL;

function redirected(url) {
    if (!upstream)
        return url;
    const target = new URL(url);
    const base = new URL(upstream);
    target.protocol = base.protocol;
    target.host = base.host;
    return target;
}

async function upstreamFetch(input, init) {
    if (typeof input === 'string' || input instanceof URL)
        return fetch(redirected(String(input)), init);
    const body = input.body ? await input.arrayBuffer() : undefined;
    return fetch(redirected(input.url), { method: input.method, headers: input.headers, body, ...init });
}

function chooseTrack(tracks) {
    for (const language of languages) {
        const track = tracks.find((t) => t.language_code === language && t.kind !== 'asr') ??
            tracks.find((t) => t.language_code === language);
        if (track)
            return track;
    }
    return undefined;
}

function segmentsOf(json3) {
    const segments = [];
    for (const event of json3.events ?? []) {
        const text = (event.segs ?? []).map((s) => s.utf8 ?? '').join('').replace(/\s+/g, ' ').trim();
        if (!text)
            continue;
        segments.push({ start: (event.tStartMs ?? 0) / 1000, duration: (event.dDurationMs ?? 0) / 1000, text });
    }
    return segments;
}

async function main() {
    if (!/^[A-Za-z0-9_-]{11}$/.test(videoId ?? '')) {
        process.stderr.write('Invalid video id\n');
        return 1;
    }
    const youtube = await Innertube.create({
        fetch: upstreamFetch,
        generate_session_locally: true,
        retrieve_player: false,
        retrieve_innertube_config: false,
    });
    const info = await youtube.getBasicInfo(videoId);
    const tracks = info.captions?.caption_tracks ?? [];
    const track = chooseTrack(tracks);
    if (!track) {
        process.stderr.write(`No captions in ${languages.join(', ')}\n`);
        return 2;
    }
    const url = new URL(track.base_url);
    url.searchParams.set('fmt', 'json3');
    const response = await upstreamFetch(url.toString());
    if (!response.ok) {
        process.stderr.write(`Caption download failed with status ${response.status}\n`);
        return 1;
    }
    const result = {
        video_id: videoId,
        title: info.basic_info.title ?? '',
        author: info.basic_info.author ?? '',
        language: track.language_code,
        segments: segmentsOf(await response.json()),
    };
    process.stdout.write(JSON.stringify(result));
    return 0;
}

main().then((code) => { process.exitCode = code; }, (error) => {
    process.stderr.write(`${error?.message ?? error}\n`);
    process.exitCode = 1;
});
