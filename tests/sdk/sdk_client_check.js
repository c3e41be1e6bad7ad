// Drives the SDK server with the openrgb-sdk client, as an RGB program would, and prints what it
// saw as one line of JSON for the test that started it to judge.
// usage: node sdk_client_check.js PORT VERSION|default STEP
//   describe  the controller as the client reads it
//   mode      Breathing at speed 7 in red, until the server shows it
//   leds      a gradient over the keys, then one LED alone, until the server shows them
"use strict"
const { Client } = require("openrgb-sdk")

const port = Number(process.argv[2])
const version = process.argv[3]
const step = process.argv[4]
const settings = version === undefined || version === "default" ? {} : { forceProtocolVersion: Number(version) }

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// Looks again every 50 ms for up to 10 s.
async function waitFor(check) {
  for (let i = 0; i < 200; ++i) {
    if (await check()) return true
    await sleep(50)
  }
  return false
}

// The colours the leds step sends: red rises, blue falls along the LEDs.
function gradient(count) {
  const colors = []
  for (let i = 0; i < count; ++i) colors.push({ red: (i * 2) % 256, green: 40, blue: 255 - i })
  return colors
}

async function describe(client, result) {
  result.count = await client.getControllerCount()
  const device = await client.getControllerData(0)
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
}

async function mode(client, result) {
  let device = await client.getControllerData(0)
  const breathing = device.modes.findIndex((m) => m.name === "Breathing")
  await client.updateMode(0, { name: "Breathing", speed: 7, colorMode: 2, colors: [{ red: 255, green: 0, blue: 0 }] })
  result.modeApplied = await waitFor(async () => {
    device = await client.getControllerData(0)
    return device.activeMode === breathing && device.modes[breathing].speed === 7 &&
           device.modes[breathing].colors[0].red === 255
  })
}

async function leds(client, result) {
  let device = await client.getControllerData(0)
  const colors = gradient(device.leds.length)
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
}

async function main() {
  const steps = { describe, mode, leds }
  if (!steps[step]) throw new Error("unknown step " + step)
  const result = {}
  const client = new Client("tarsel-test", port, "127.0.0.1", settings)
  await client.connect()
  result.protocolVersion = client.protocolVersion
  await steps[step](client, result)
  client.disconnect()
  console.log(JSON.stringify(result))
}

main().catch((error) => {
  console.log(JSON.stringify({ error: String(error && error.stack || error) }))
  process.exit(1)
})
