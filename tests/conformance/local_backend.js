// Starts hearthloom-localbackend on a free port with a throw-away data folder.
import { spawn } from 'node:child_process';
import { chmodSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

export async function startLocalBackend() {
  const binary = process.env.HL_LOCALBACKEND;
  if (!binary) throw new Error('HL_LOCALBACKEND must name the hearthloom-localbackend binary');
  const dataDir = mkdtempSync(join(tmpdir(), 'hl-conformance-'));
  chmodSync(dataDir, 0o755); // the cluster runs as another user when we are root
  const child = spawn(binary, ['--data-dir', dataDir, '--port', '0', '--throwaway-data'], {
    stdio: ['ignore', 'pipe', 'inherit'],
  });

  const ready = new Promise((resolve, reject) => {
    let url;
    let anonKey;
    const lines = createInterface({ input: child.stdout });
    lines.on('line', (line) => {
      const readyMatch = line.match(/ready at (http:\/\/\S+)/);
      const keyMatch = line.match(/anon key: (\S+)/);
      if (readyMatch) url = readyMatch[1];
      if (keyMatch) anonKey = keyMatch[1];
      if (url && anonKey) resolve({ url, anonKey });
    });
    child.on('exit', (code) => reject(new Error(`local backend exited early with code ${code}`)));
  });
  const timeout = new Promise((_, reject) =>
    setTimeout(() => reject(new Error('local backend did not get ready in 60 s')), 60000).unref());
  const { url, anonKey } = await Promise.race([ready, timeout]);

  return {
    url,
    anonKey,
    async stop() {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await exited;
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
