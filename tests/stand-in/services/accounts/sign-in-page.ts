/** The page on which a person picks one of the invented players. */
import type { Player } from "./players";

const STYLE = `
  body { margin: 0; min-height: 100vh; display: grid; place-items: center; font: 15px system-ui, sans-serif;
         color: #1c2230; background: linear-gradient(140deg, #e8eef8, #f6f1ea); }
  form { width: 360px; padding: 36px 40px; border-radius: 10px; background: white; box-shadow: 0 4px 24px #0002; }
  h1 { margin: 0 0 6px; font-size: 24px; }
  p { margin: 0 0 20px; color: #5b6474; }
  button { display: flex; align-items: center; gap: 14px; width: 100%; padding: 12px; border: 0; border-radius: 8px;
           font: inherit; font-weight: 600; color: inherit; background: none; cursor: pointer; }
  button:hover, button:focus-visible { background: #eef2f8; }
  i { width: 40px; height: 40px; border-radius: 6px; background: -40px -40px / 320px; image-rendering: pixelated; }`;

export function signInPage(attempt: string, players: Player[]): string {
  const buttons = players.map(({ name, skin }) => {
    const face = `<i style="background-image: url(${skin?.url.replace("http:", "https:")})"></i>`;
    return `<button name="player" value="${name}">${face}${name}</button>`;
  });
  return `<!doctype html>
    <html lang="en">
      <title>Pick an account</title>
      <style>${STYLE}</style>
      <form action="/choose">
        <h1>Pick an account</h1>
        <p>This is a stand-in. Its players are invented and need no password.</p>
        <input type="hidden" name="attempt" value="${attempt}">
        ${buttons.join("")}
      </form>
    </html>`;
}
