// Drives the SDK server with the openrgb-sdk client, as an RGB program would, and prints what it
// saw as one line of JSON for the test that started it to judge.
// usage: node sdk_client_check.js PORT [VERSION|default]
"use strict"
const net = require("net")
const { Client } = require("openrgb-sdk")

const port = Number(process.argv[2])
const version = process.argv[3]
const settings = version === undefined || version === "default" ? {} : { forceProtocolVersion: Number(version) }

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// Looks again every 50 ms for up to 5 s.
async function waitFor(check) {
  for (let i = 0; i < 100; ++i) {
    if (await check()) return true
    await sleep(50)
  }
  return false
}

// A client that goes away in the middle of a frame.
function halfAFrame() {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1", () => {
      const payload = Buffer.alloc(6 + 4 * 104)
      payload.writeUInt32LE(payload.length, 0)
      payload.writeUInt16LE(104, 4)
      const header = Buffer.alloc(16)
      header.write("ORGB", 0, "ascii")
      header.writeUInt32LE(0, 4)
      header.writeUInt32LE(1050, 8)
      header.writeUInt32LE(payload.length, 12)
      const packet = Buffer.concat([header, payload])
      socket.write(packet.subarray(0, 100), () => {
        socket.destroy()
        resolve()
      })
    })
    socket.on("error", () => resolve())
  })
}

async function main() {
  const result = {}
  const client = new Client("tarsel-test", port, "127.0.0.1", settings)
  await client.connect()
  result.protocolVersion = client.protocolVersion
  result.count = await client.getControllerCount()
  let device = await client.getControllerData(0)
  result.name = device.name
  result.vendor = device.vendor === undefined ? null : device.vendor
  result.location = device.location
  result.modes = device.modes.map((m) => m.name)
  result.ledCount = device.leds.length
  result.firstLed = device.leds[0].name
  result.zone = { name: device.zones[0].name, type: device.zones[0].type,
                  height: device.zones[0].matrix.height, width: device.zones[0].matrix.width,
                  segments: device.zones[0].segments === undefined ? null : device.zones[0].segments.length }
  result.alternateNames = device.alternateLEDsNames === undefined ? null : device.alternateLEDsNames.length
  result.breathingHasSpeed = device.modes[1].flagList.includes("speed")

  // A mode with its own colour and speed.
  await client.updateMode(0, { name: "Breathing", speed: 7, colorMode: 2, colors: [{ red: 255, green: 0, blue: 0 }] })
  const breathing = device.modes.findIndex((m) => m.name === "Breathing")
  result.modeApplied = await waitFor(async () => {
    device = await client.getControllerData(0)
    return device.activeMode === breathing && device.modes[breathing].speed === 7 &&
           device.modes[breathing].colors[0].red === 255
  })

  await halfAFrame()

  // Per-key colours: a gradient over the keys.
  const colors = []
  for (let i = 0; i < device.leds.length; ++i) colors.push({ red: (i * 2) % 256, green: 40, blue: 255 - i })
  client.updateLeds(0, colors)
  const direct = device.modes.findIndex((m) => m.name === "Direct")
  result.ledsApplied = await waitFor(async () => {
    device = await client.getControllerData(0)
    return device.activeMode === direct &&
           device.colors.every((c, i) => c.red === colors[i].red && c.green === colors[i].green && c.blue === colors[i].blue)
  })
  client.updateSingleLed(0, 0, { red: 1, green: 2, blue: 3 })
  result.singleLedApplied = await waitFor(async () => {
    device = await client.getControllerData(0)
    return device.colors[0].red === 1 && device.colors[0].blue === 3 && device.colors[1].red === colors[1].red
  })
  result.countAfter = await client.getControllerCount()
  client.disconnect()
  console.log(JSON.stringify(result))
}

main().catch((error) => {
  console.log(JSON.stringify({ error: String(error && error.stack || error) }))
  process.exit(1)
})
