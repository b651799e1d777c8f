-- Run by ardour-properties-check.sh in Ardour's headless Lua session (ardour7-lua):
--   ardour7-lua ardour-properties.lua STEP FOLDER PLUGIN_URI
-- STEP "new" makes a session with the plug-in on a track, prints its properties, sets Drive to
-- 42 and the drive stage to 2 from Ardour; "reload" opens that session again; "preset" makes a
-- fresh session and loads the preset "Forty-two" (made by the check from the saved session's
-- plug-in state) into the plug-in. Each step prints every property control as Ardour shows it,
-- a line "value <step> <symbol> <value>", after the plug-in has run for a while, and saves its
-- session, with the plug-in's state.
local step, folder, uri = arg[1], arg[2], arg[3]
local propertyAutomation = ARDOUR.AutomationType.PluginAutomation + 1

AudioEngine:set_backend ("None (Dummy)", "", "")

local function fail (message)
	print ("FAIL " .. message)
	os.exit (1)
end

-- Ardour numbers a property's control by the URID it maps the property's URI to.
local function propertyControls (insert)
	local controls, prefix = {}, "property-" .. uri .. ":"
	for id = 1, 5000 do
		local control = insert:to_automatable ():automation_control (Evoral.Parameter (propertyAutomation, 0, id), false)
		if not control:isnil () and string.sub (control:name (), 1, #prefix) == prefix then
			controls[string.sub (control:name (), #prefix + 1)] = control
		end
	end
	return controls
end

-- The plug-in answers in its audio callback: let the engine run some cycles first.
local function settle ()
	for _ = 1, 20 do
		ARDOUR.LuaAPI.wait_for_process_callback (1, 1000)
	end
	ARDOUR.LuaAPI.usleep (200000)
end

local function printValues (controls)
	local symbols = {}
	for symbol in pairs (controls) do
		table.insert (symbols, symbol)
	end
	table.sort (symbols)
	for _, symbol in ipairs (symbols) do
		print (string.format ("value %s %s %.6g", step, symbol, controls[symbol]:get_value ()))
	end
end

local function newSessionWithStrip (name)
	if create_session (folder .. "/" .. name, name, 48000) == nil then
		fail ("no session")
	end
	local tracks = Session:new_audio_track (2, 2, nil, 1, "Strip", ARDOUR.PresentationInfo.max_order,
	                                        ARDOUR.TrackMode.Normal, true)
	local plugin = ARDOUR.LuaAPI.new_plugin (Session, uri, ARDOUR.PluginType.LV2, "")
	if plugin:isnil () then
		fail ("the plug-in did not load")
	end
	tracks:front ():add_processor_by_index (plugin, -1, nil, true)
	return plugin:to_insert ()
end

local function onlyStrip ()
	for route in Session:get_routes ():iter () do
		if route:name () == "Strip" then
			local insert = route:nth_plugin (0):to_insert ()
			if not insert:isnil () then
				return insert
			end
		end
	end
	fail ("no strip in the session")
end

local insert
if step == "new" then
	insert = newSessionWithStrip ("made")
elseif step == "reload" then
	if load_session (folder .. "/made", "made") == nil then
		fail ("the session did not load")
	end
	insert = onlyStrip ()
elseif step == "preset" then
	insert = newSessionWithStrip ("fresh")
else
	fail ("unknown step " .. tostring (step))
end

settle ()
local controls = propertyControls (insert)

if step == "new" then
	printValues (controls)
	step = "edited"
	controls["drive"]:set_value (42, PBD.GroupControlDisposition.NoGroup)
	controls["drive_stage"]:set_value (2, PBD.GroupControlDisposition.NoGroup)
	settle ()
elseif step == "preset" then
	local preset = insert:plugin (0):preset_by_label ("Forty-two")
	if preset == nil or not preset.valid then
		fail ("no preset Forty-two")
	end
	if not insert:plugin (0):load_preset (preset) then
		fail ("the preset did not load")
	end
	settle ()
end

printValues (controls)
Session:save_state ("", false, false, false, false, false)
close_session ()
