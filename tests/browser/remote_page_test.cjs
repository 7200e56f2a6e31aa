// The phone remote's page in Debian's chromium on a 360 px wide phone screen: search a title,
// reserve it, see it in the page's queue and in the program's dump. Run by run.sh.
"use strict";
const {spawn} = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");

const build = process.argv[2];
const shots = process.env.VOCARI_SCREENSHOTS || path.join(build, "browser-test");

function fail(message) {
  console.error("FAIL: " + message);
  process.exitCode = 1;
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "vocari-browser-"));
  const install = path.join(work, "install");
  fs.cpSync(path.join(build, "demo"), install, {recursive: true, dereference: true});
  const port = 30000 + (process.pid % 20000);
  fs.appendFileSync(path.join(install, "FONT.INI"), `\n[手機點歌]\n啟動=1\n埠=${port}\n`);
  const env = Object.assign({}, process.env, {XDG_RUNTIME_DIR: work, XDG_CACHE_HOME: path.join(work, "cache")});
  const program = spawn(path.join(build, "vocari"), ["--headless", "--install-folder", install, "--script", "-"],
                        {env, stdio: ["pipe", "pipe", "pipe"]});
  let err = "", out = "";
  program.stderr.on("data", d => { err += d; });
  program.stdout.on("data", d => { out += d; });
  const dump = async () => {
    const before = out.split("\n").filter(l => l.startsWith("{")).length;
    program.stdin.write("dump\n");
    for (let i = 0; i < 200; i++) {
      const lines = out.split("\n").filter(l => l.startsWith("{"));
      if (lines.length > before && out.endsWith("\n")) return JSON.parse(lines[lines.length - 1]);
      await new Promise(r => setTimeout(r, 50));
    }
    throw new Error("no dump");
  };
  let browser;
  try {
    let link = "";
    for (let i = 0; i < 600 && !link; i++) {
      const m = /vocari: phone remote at (\S+)/.exec(err);
      if (m) link = m[1];
      else await new Promise(r => setTimeout(r, 50));
    }
    if (!link) throw new Error("the program printed no remote address: " + err);
    const local = link.replace(/^http:\/\/[^/:]+/, "http://127.0.0.1");
    for (let i = 0; i < 100 && !(await dump()).KeyReady; i++) await new Promise(r => setTimeout(r, 100));

    browser = await puppeteer.launch({executablePath: process.env.CHROMIUM, headless: true,
                                      args: ["--no-sandbox", "--disable-gpu"]});
    const page = await browser.newPage();
    await page.setViewport({width: 360, height: 740, deviceScaleFactor: 1, isMobile: true, hasTouch: true});
    const outside = [];
    page.on("request", r => { if (!r.url().startsWith("http://127.0.0.1")) outside.push(r.url()); });
    await page.goto(local, {waitUntil: "load"});
    await page.type("#q", "Yes");
    await page.click("#go");
    await page.waitForFunction(() => document.querySelector("#results li b")?.textContent === "Yes", {timeout: 10000});
    const wide = await page.evaluate(() => document.documentElement.scrollWidth);
    if (wide > 360) fail(`the page is ${wide} px wide on a 360 px screen`);
    await page.click("#results li button");
    await page.waitForFunction(() => /已點/.test(document.querySelector("#status").textContent), {timeout: 10000});
    // The song playing and the queue arrive by the live updates.
    await page.waitForFunction(() => /Yes/.test(document.querySelector("#playing").textContent), {timeout: 10000});
    await page.screenshot({path: path.join(shots, "remote_page_360.png")});
    const d = await dump();
    if (d.QueueCount !== 1 || d.CurrentSongCode !== "40001" && d.TxtSongKey1 !== "40001")
      fail("the dump does not show the reserved song: " + JSON.stringify({q: d.QueueCount, c: d.CurrentSongCode}));
    if (outside.length) fail("the page loaded from elsewhere: " + outside.join(", "));
    console.log("page in chromium: searched, reserved 40001, queue shown; screenshot " +
                path.join(shots, "remote_page_360.png"));
  } finally {
    if (browser) await browser.close();
    program.stdin.write("quit\n");
    program.stdin.end();
    await new Promise(r => { program.on("exit", r); setTimeout(() => { program.kill("SIGKILL"); r(); }, 15000); });
    fs.rmSync(work, {recursive: true, force: true});
  }
}

main().catch(e => { fail(e.stack || String(e)); });
